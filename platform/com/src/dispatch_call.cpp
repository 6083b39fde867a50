/*
 * Carries one dispatched call: the member's table entry and the caller's argument variants,
 * addressed by slot. The `in` overloads read a slot and convert it with the matching `Variant`
 * conversion through `load`. A missing argument is accepted only at or past `min_args`, and it
 * then leaves the caller's value as the default. Failures go through `report_error` with the
 * member name and a 1-based argument number. `out` writes back into argument slots or keeps the
 * return value, which is kept only while `member_hr_` holds a success code.
 */
#include "com/dispatch_call.h"

#include <fmt/format.h>

#include "com/dispatch.h"
#include "com/errorinfo.h"

namespace com {

DispatchCall::DispatchCall(const DispatchEntry& entry, std::span<Variant> args) : entry_(entry), args_(args) {}

const Variant* DispatchCall::arg(std::uint16_t slot) const {
  // `kRetval` names the return value, not an argument, and slots past the span have no argument;
  // both give null, which `present` and `has_value` treat as absent.
  if (slot == kRetval || slot >= args_.size()) return nullptr;
  return &args_[slot].deref();
}

bool DispatchCall::present(std::uint16_t slot) const {
  const Variant* a = arg(slot);
  return a && !a->is_missing();
}

// False both for a left-out argument and for one passed as an empty variant.
bool DispatchCall::has_value(std::uint16_t slot) const { return present(slot) && !arg(slot)->is_empty(); }

// With `min_args` 2, slots 0 and 1 are required and slot 2 onward may be left out.
bool DispatchCall::optional(std::uint16_t slot) const { return slot >= entry_.min_args; }

HRESULT DispatchCall::bad_argument(std::uint16_t slot, HRESULT hr) const {
  // Any code other than these two, including `DISP_E_TYPEMISMATCH`, reads as a wrong type; for
  // example, slot 0 of member `Open` with `DISP_E_OVERFLOW` gives "Argument 1 of 'Open' is out of
  // range."
  const char* what = hr == DISP_E_OVERFLOW          ? "is out of range"
                     : hr == DISP_E_PARAMNOTOPTIONAL ? "may not be left out"
                                                     : "has the wrong type";
  return report_error(hr, fmt::format("Argument {} of '{}' {}.", slot + 1, entry_.name, what));
}

// Leaves the default value for an optional argument that is missing; converts the rest.
template <class T, class Convert>
HRESULT DispatchCall::load(std::uint16_t slot, T& value, Convert convert) {
  // A missing optional argument returns before `value` is touched, so whatever the caller stored
  // there stands as the default.
  if (!present(slot)) return optional(slot) ? S_OK : bad_argument(slot, DISP_E_PARAMNOTOPTIONAL);
  auto converted = convert(*arg(slot));
  // The conversion's own code is passed on, so the message tells an out-of-range value from a
  // wrong type.
  if (!converted) return bad_argument(slot, converted.hr());
  value = std::move(*converted);
  return S_OK;
}

HRESULT DispatchCall::in(std::uint16_t slot, std::int16_t& value) {
  return load(slot, value, [](const Variant& v) { return v.to_i2(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, std::int32_t& value) {
  return load(slot, value, [](const Variant& v) { return v.to_i4(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, std::uint8_t& value) {
  return load(slot, value, [](const Variant& v) { return v.to_ui1(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, double& value) {
  return load(slot, value, [](const Variant& v) { return v.to_r8(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, float& value) {
  return load(slot, value, [](const Variant& v) { return v.to_r4(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, VariantBool& value) {
  return load(slot, value, [](const Variant& v) { return v.to_variant_bool(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, bool& value) {
  return load(slot, value, [](const Variant& v) { return v.to_bool(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, std::string& value) {
  return load(slot, value, [](const Variant& v) { return v.to_text(); });
}
HRESULT DispatchCall::in(std::uint16_t slot, Date& value) {
  return load(slot, value, [](const Variant& v) { return v.to_date(); });
}

// This overload never fails. An absent or out-of-range slot yields `Variant::missing()`, so the
// callee can tell "left out" from "passed empty"; `kRetval` leaves `value` unchanged.
HRESULT DispatchCall::in(std::uint16_t slot, Variant& value) {
  if (slot == kRetval) return S_OK;
  const Variant* a = arg(slot);
  value = a ? *a : Variant::missing();
  return S_OK;
}

HRESULT DispatchCall::in_object(std::uint16_t slot, const Guid& iid, void** object) {
  *object = nullptr;
  if (!present(slot)) return optional(slot) ? S_OK : bad_argument(slot, DISP_E_PARAMNOTOPTIONAL);
  const Variant& a = *arg(slot);
  // An empty variant counts as no object and succeeds with `*object` still null.
  if (a.is_empty()) return S_OK;
  auto unknown = a.to_unknown();
  if (!unknown) return bad_argument(slot, unknown.hr());
  // Nothing is a valid object argument; an object without the interface is not.
  if (!*unknown) return S_OK;
  // `QueryInterface` may have written `object` before failing, so it is reset to keep null on
  // every failure path.
  if (failed((*unknown)->QueryInterface(iid, object))) {
    *object = nullptr;
    return bad_argument(slot, DISP_E_TYPEMISMATCH);
  }
  return S_OK;
}

void DispatchCall::out(std::uint16_t slot, Variant value) {
  if (slot == kRetval) {
    // Once the member has recorded a failure in `member_hr_`, a later return value is dropped.
    if (succeeded(member_hr_)) retval_ = std::move(value);
    return;
  }
  // Writes to slots beyond the passed arguments are ignored.
  if (slot < args_.size()) args_[slot].deref() = std::move(value);
}

Variant DispatchCall::object_value(IUnknown* object) {
  // A null object still yields a typed `IDispatch` variant. An object that answers `IDispatch` is
  // stored as that interface; any other object is stored as `IUnknown`.
  if (!object) return Variant(Ptr<IDispatch>());
  Ptr<IUnknown> unknown(object);
  if (auto dispatch = unknown.query<IDispatch>()) return Variant(std::move(dispatch));
  return Variant(std::move(unknown));
}

}  // namespace com
