// One late-bound call in progress: the arguments of an Invoke as the parameters of the
// member see them. The binder templates of com/dispatch.h only pick the overload for each
// parameter; every conversion, missing-argument rule and write-back lives here, compiled once.
//
// Parameters are addressed by slot: the position of their argument in the caller's list
// (natural order). The [out,retval] parameter has no argument; its slot is kRetval.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/variant.h"

namespace com {

struct DispatchEntry;

class DispatchCall {
 public:
  static constexpr std::uint16_t kRetval = 0xFFFF;

  DispatchCall(const DispatchEntry& entry, std::span<Variant> args);

  // Inputs. A missing or absent argument leaves the default value when its parameter is
  // optional and fails with DISP_E_PARAMNOTOPTIONAL otherwise; a value that does not
  // convert fails with DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW and names the argument in the
  // error information.
  HRESULT in(std::uint16_t slot, std::int16_t& value);
  HRESULT in(std::uint16_t slot, std::int32_t& value);
  HRESULT in(std::uint16_t slot, std::uint8_t& value);
  HRESULT in(std::uint16_t slot, double& value);
  HRESULT in(std::uint16_t slot, float& value);
  HRESULT in(std::uint16_t slot, VariantBool& value);
  HRESULT in(std::uint16_t slot, bool& value);
  HRESULT in(std::uint16_t slot, std::string& value);
  HRESULT in(std::uint16_t slot, Date& value);
  // A Variant takes anything; an absent argument arrives as Variant::missing(), the
  // retval starts empty.
  HRESULT in(std::uint16_t slot, Variant& value);
  // An object argument queried for iid; *object receives one reference, or null for an
  // empty argument, Nothing or a missing optional one.
  HRESULT in_object(std::uint16_t slot, const Guid& iid, void** object);

  // True when the caller passed a value for the slot (not missing, not left out).
  bool present(std::uint16_t slot) const;
  // In/out parameters start from the caller's value when there is one (not empty).
  template <class T>
  HRESULT in_out(std::uint16_t slot, T& value) {
    return has_value(slot) ? in(slot, value) : S_OK;
  }

  // Writes an out parameter back into its argument (through it when it is a reference),
  // or keeps the retval. Once the member has failed, the retval is no longer taken.
  void out(std::uint16_t slot, Variant value);
  // An object as automation passes it: as Dispatch when it has IDispatch.
  static Variant object_value(IUnknown* object);

  void member_returned(HRESULT hr) { member_hr_ = hr; }
  Variant take_retval() { return std::move(retval_); }

 private:
  // The caller's argument of the slot, dereferenced; null when it was left out.
  const Variant* arg(std::uint16_t slot) const;
  bool has_value(std::uint16_t slot) const;
  bool optional(std::uint16_t slot) const;
  template <class T, class Convert>
  HRESULT load(std::uint16_t slot, T& value, Convert convert);
  HRESULT bad_argument(std::uint16_t slot, HRESULT hr) const;

  const DispatchEntry& entry_;
  std::span<Variant> args_;
  Variant retval_;
  HRESULT member_hr_ = S_OK;
};

}  // namespace com
