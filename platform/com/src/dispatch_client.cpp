/*
 * Calls members of an `IDispatch` object by name. `invoke` resolves the name to a dispatch id with
 * `GetIDsOfNames`, then calls `Invoke` with the given flags and arguments. The property and method
 * helpers only pick the flags, and `put_property` appends the new value after the index arguments.
 * `members_of` reaches the member table through the object's type information, queried for
 * `IDispatchMembers`.
 */
#include "com/dispatch_client.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

Result<Variant> invoke(IDispatch* target, std::string_view name, std::uint16_t flags, std::vector<Variant> args) {
  if (!target) return Result<Variant>::fail(report_error(E_POINTER, fmt::format("No object to call '{}' on.", name)));
  DispId id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(name, &id);
  // Any failure from the name lookup is described as an unknown member, whatever code it carries.
  if (failed(hr)) return Result<Variant>::fail(report_error(hr, fmt::format("The object has no member '{}'.", name)));
  Variant result;
  hr = target->Invoke(id, flags, args.data(), static_cast<std::uint32_t>(args.size()), &result);
  // No new description is set here, so whatever the called member reported through `report_error`
  // stays for the caller.
  if (failed(hr)) return Result<Variant>::fail(hr);
  return result;
}

Result<Variant> get_property(IDispatch* target, std::string_view name, std::vector<Variant> index) {
  return invoke(target, name, DISPATCH_PROPERTYGET, std::move(index));
}

HRESULT put_property(IDispatch* target, std::string_view name, Variant value, std::vector<Variant> index) {
  // The value travels as the last argument, after any index arguments.
  index.push_back(std::move(value));
  return invoke(target, name, DISPATCH_PROPERTYPUT, std::move(index)).hr();
}

Result<Variant> call_method(IDispatch* target, std::string_view name, std::vector<Variant> args) {
  return invoke(target, name, DISPATCH_METHOD, std::move(args));
}

Result<std::span<const DispatchEntry>> members_of(IDispatch* target) {
  using R = Result<std::span<const DispatchEntry>>;
  if (!target) return R::fail(E_POINTER);
  Ptr<IUnknown> info;
  // Asks for type information number 0 with locale 0.
  if (HRESULT hr = target->GetTypeInfo(0, 0, info.put_void()); failed(hr)) return R::fail(hr);
  auto members = info.query<IDispatchMembers>();
  if (!members) return R::fail(E_NOINTERFACE);
  std::span<const DispatchEntry> rows;
  if (HRESULT hr = members->GetMembers(&rows); failed(hr)) return R::fail(hr);
  return rows;
}

}  // namespace com
