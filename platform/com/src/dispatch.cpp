/*
 * Table-driven IDispatch: a span of DispatchEntry rows names each member's DISPID, name, kind,
 * argument range and invoke function. dispatch_id_of maps names to ids, dispatch_invoke picks a
 * row by id and call kind, checks the argument count and runs the member under a guard that turns
 * exceptions into HRESULTs. dispatch_members hands the table itself to callers through
 * IDispatchMembers.
 */
#include "com/dispatch.h"

#include <exception>
#include <new>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

namespace {

bool returns_value(const DispatchEntry& e) { return e.kind == DISPATCH_METHOD || e.kind == DISPATCH_PROPERTYGET; }

// The first row whose id matches and whose kind shares a bit with the call's flags wins, so a
// property's get and put rows can share one id.
const DispatchEntry* find_member(std::span<const DispatchEntry> table, DispId id, std::uint16_t flags) {
  for (const auto& e : table)
    if (e.id == id && (e.kind & flags) != 0) return &e;
  return nullptr;
}

class DispatchMembers final : public Object<IDispatchMembers> {
 public:
  // The span is not copied, so the table must outlive this object.
  explicit DispatchMembers(std::span<const DispatchEntry> rows) : rows_(rows) {}
  HRESULT GetMembers(std::span<const DispatchEntry>* rows) override {
    if (!rows) return E_POINTER;
    *rows = rows_;
    return S_OK;
  }

 private:
  std::span<const DispatchEntry> rows_;
};

// A matching id with the wrong kind gets a message naming the member; an unknown id gets one
// naming the number.
HRESULT member_not_found(std::span<const DispatchEntry> table, DispId id) {
  for (const auto& e : table)
    if (e.id == id)
      return report_error(DISP_E_MEMBERNOTFOUND, fmt::format("'{}' cannot be used that way.", e.name));
  return report_error(DISP_E_MEMBERNOTFOUND, fmt::format("There is no member with DISPID {}.", id));
}

HRESULT bad_count(const DispatchEntry& e, std::uint32_t count) {
  // With min_args 1 and max_args 3 the message says "1 to 3"; with both at 2, just "2".
  auto takes = e.min_args == e.max_args ? fmt::format("{}", e.max_args)
                                        : fmt::format("{} to {}", e.min_args, e.max_args);
  return report_error(DISP_E_BADPARAMCOUNT,
                      fmt::format("'{}' takes {} argument(s), not {}.", e.name, takes, count));
}

// A member that throws must not unwind through a caller that only knows HRESULTs.
HRESULT guarded_invoke(const DispatchEntry& e, IDispatch* self, DispatchCall& call) {
  try {
    return e.invoke(self, call);
  } catch (const std::bad_alloc&) {
    return report_error(E_OUTOFMEMORY, fmt::format("'{}' ran out of memory.", e.name));
  } catch (const std::exception& x) {
    return report_error(E_FAIL, fmt::format("'{}' failed: {}", e.name, x.what()));
  } catch (...) {
    return report_error(E_UNEXPECTED, fmt::format("'{}' failed.", e.name));
  }
}

}  // namespace

// "a, b" yields "a" and "b"; an empty list yields none, and a leading comma yields an empty first
// name.
std::vector<std::string_view> param_names(const DispatchEntry& entry) {
  std::vector<std::string_view> names;
  std::string_view rest = entry.params;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    names.push_back(ascii::trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return names;
}

HRESULT dispatch_members(std::span<const DispatchEntry> table, void** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  try {
    // make returns one reference and QueryInterface adds a second. The temporary Ptr then drops
    // its own, leaving the caller exactly one.
    return make<DispatchMembers>(table)->QueryInterface(IDispatchMembers::iid, info);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT dispatch_id_of(std::span<const DispatchEntry> table, std::string_view name, DispId* id) {
  if (!id) return E_POINTER;
  *id = DISPID_UNKNOWN;
  for (const auto& e : table) {
    if (ascii::equals_nocase(e.name, name)) {
      *id = e.id;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT dispatch_invoke(std::span<const DispatchEntry> table, IDispatch* self, DispId id, std::uint16_t flags,
                        Variant* args, std::uint32_t arg_count, Variant* result) {
  if (arg_count > 0 && !args) return E_POINTER;
  const DispatchEntry* e = find_member(table, id, flags);
  if (!e) return member_not_found(table, id);
  if (arg_count < e->min_args || arg_count > e->max_args) return bad_count(*e, arg_count);
  DispatchCall call(*e, std::span<Variant>(args, arg_count));
  HRESULT hr = guarded_invoke(*e, self, call);
  // The return value is taken only when the member succeeded, the caller passed a result slot and
  // the member is a method or a property get.
  if (succeeded(hr) && result && returns_value(*e)) *result = call.take_retval();
  return hr;
}

}  // namespace com
