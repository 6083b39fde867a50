#include "com/dispatch_client.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

Result<Variant> invoke(IDispatch* target, std::string_view name, std::uint16_t flags, std::vector<Variant> args) {
  if (!target) return Result<Variant>::fail(report_error(E_POINTER, fmt::format("No object to call '{}' on.", name)));
  DispId id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(name, &id);
  if (failed(hr)) return Result<Variant>::fail(report_error(hr, fmt::format("The object has no member '{}'.", name)));
  Variant result;
  hr = target->Invoke(id, flags, args.data(), static_cast<std::uint32_t>(args.size()), &result);
  if (failed(hr)) return Result<Variant>::fail(hr);
  return result;
}

Result<Variant> get_property(IDispatch* target, std::string_view name, std::vector<Variant> index) {
  return invoke(target, name, DISPATCH_PROPERTYGET, std::move(index));
}

HRESULT put_property(IDispatch* target, std::string_view name, Variant value, std::vector<Variant> index) {
  index.push_back(std::move(value));
  return invoke(target, name, DISPATCH_PROPERTYPUT, std::move(index)).hr();
}

Result<Variant> call_method(IDispatch* target, std::string_view name, std::vector<Variant> args) {
  return invoke(target, name, DISPATCH_METHOD, std::move(args));
}

}  // namespace com
