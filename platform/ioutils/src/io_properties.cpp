/*
 * Copies the properties named in io::kPersistedProperties between a component's dispatch interface
 * and either a table variant or a property bag. get_io_properties builds a table with names in row
 * 0 and values in row 1, one column per property, in list order. load_io_properties writes each
 * property the bag holds into the component, goes on past failures and returns the first one with
 * its error info. save_io_properties stops at the first failure, so the bag may already hold the
 * earlier properties.
 */
#include "ioutils/io_properties.h"

#include <optional>
#include <string>
#include <string_view>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/ipropertybag.h"
#include "io/io_ids.h"
#include "report.h"

namespace ioutils {
namespace {

// Bags written before BufferSize was checked may hold 0 or 1, which leave no room to read
// into; such a bag loads with the smallest size that reads.
com::Variant loadable(std::string_view name, com::Variant value) {
  // Only BufferSize is adjusted; every other property passes through unchanged.
  if (name != "BufferSize") return value;
  // deref follows a by-reference variant. If the value does not convert to a 32-bit integer, size
  // is empty and the value is passed on untouched. For example, a stored 1 loads as 2, a 0 loads
  // as 2 and a 5 stays 5.
  auto size = value.deref().to_i4();
  if (size && (*size == 0 || *size == 1)) return com::Variant(std::int32_t{2});
  return value;
}

}  // namespace

com::HRESULT get_io_properties(com::IDispatch* component, com::Variant* properties) {
  if (!properties) return com::E_POINTER;
  const auto columns = static_cast<std::uint32_t>(io::kPersistedProperties.size());
  auto table = com::SafeArray::create(com::VarType::Variant, {{0, 2}, {0, columns}});
  if (!table) return table.hr();
  std::int32_t column = 0;
  for (const auto& property : io::kPersistedProperties) {
    // Any unreadable property aborts the whole table, and *properties is left unchanged.
    auto value = com::get_property(component, property.name);
    if (!value)
      return report(com::E_FAIL, "Could not read the property " + std::string(property.name) + ".", io::IID_IInitialize);
    (void)table->put({0, column}, com::Variant(property.name));
    (void)table->put({1, column}, *value);
    ++column;
  }
  *properties = com::Variant(std::move(*table));
  return com::S_OK;
}

com::HRESULT load_io_properties(com::IDispatch* component, com::IUnknown* bag) {
  com::Ptr<com::IPropertyBag> properties;
  if (com::HRESULT hr = com::query_interface(bag, properties); com::failed(hr)) return hr;
  com::HRESULT first_failure = com::S_OK;
  std::optional<com::ErrorInfo> first_info;
  for (const auto& property : io::kPersistedProperties) {
    com::Variant value;
    // A bag written by an older component may lack a property: it keeps its value.
    if (com::failed(properties->Read(property.name, &value))) continue;
    const com::HRESULT hr = com::put_property(component, property.name, loadable(property.name, std::move(value)));
    // Only the first failure's code and error info are kept, and the remaining properties are
    // still loaded. The restore below replaces whatever a later failure published.
    if (com::failed(hr) && com::succeeded(first_failure)) {
      first_failure = hr;
      first_info = com::take_error_info();
    }
  }
  if (first_info) com::set_error_info(std::move(*first_info));
  return first_failure;
}

com::HRESULT save_io_properties(com::IDispatch* component, com::IUnknown* bag) {
  com::Ptr<com::IPropertyBag> properties;
  if (com::HRESULT hr = com::query_interface(bag, properties); com::failed(hr)) return hr;
  for (const auto& property : io::kPersistedProperties) {
    auto value = com::get_property(component, property.name);
    if (!value) return value.hr();
    if (com::HRESULT hr = properties->Write(property.name, *value); com::failed(hr)) return hr;
  }
  return com::S_OK;
}

}  // namespace ioutils
