#include "qor_ni488_init.h"

#include <optional>
#include <string_view>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/ipropertybag.h"
#include "error_report.h"
#include "io/io_ids.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

constexpr char kGone[] = "The component of this IInitialize object has been released.";

com::HRESULT gone() { return report(Op::InitializeProperties, com::E_UNEXPECTED, kGone); }

// Bags written before BufferSize was checked may hold 0 or 1, which leave no room to read
// into; such a bag loads with the smallest size that reads.
com::Variant loadable(std::string_view name, com::Variant value) {
  if (name != "BufferSize") return value;
  auto size = value.deref().to_i4();
  if (size && (*size == 0 || *size == 1)) return com::Variant(std::int32_t{2});
  return value;
}

}  // namespace

com::HRESULT QorNI488Init::SetNI488(QorNI488* component) {
  component_ = component;
  return com::S_OK;
}

com::HRESULT QorNI488Init::Close() {
  if (!component_) return gone();
  component_->close_session();
  return com::S_OK;
}

com::HRESULT QorNI488Init::GetProperties(com::Variant* properties) {
  if (!properties) return com::E_POINTER;
  if (!component_) return gone();
  const auto columns = static_cast<std::uint32_t>(io::kPersistedProperties.size());
  auto table = com::SafeArray::create(com::VarType::Variant, {{0, 2}, {0, columns}});
  if (!table) return table.hr();
  std::int32_t column = 0;
  for (const auto& property : io::kPersistedProperties) {
    auto value = com::get_property(component_, property.name);
    if (!value) return report(Op::InitializeProperties, com::E_FAIL, "Could not read the property " + std::string(property.name) + ".");
    (void)table->put({0, column}, com::Variant(property.name));
    (void)table->put({1, column}, *value);
    ++column;
  }
  *properties = com::Variant(std::move(*table));
  return com::S_OK;
}

com::HRESULT QorNI488Init::Initialize() {
  if (!component_) return gone();
  auto connect = component_->connect_string_from_properties();
  if (!connect)
    return report(Op::Initialize, com::IO_E_FAILED, "Must set Board Number and Primary Address befor Initiailze is called.");
  return component_->Connect(com::Variant(*connect));
}

com::HRESULT QorNI488Init::LoadProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  com::Ptr<com::IPropertyBag> properties;
  if (com::HRESULT hr = com::query_interface(bag, properties); com::failed(hr)) return hr;
  // A property the component refuses does not keep the ones after it from loading; the
  // first refusal is the answer, with its own description.
  com::HRESULT first_failure = com::S_OK;
  std::optional<com::ErrorInfo> first_info;
  for (const auto& property : io::kPersistedProperties) {
    com::Variant value;
    // A bag written by an older component may lack a property: it keeps its value.
    if (com::failed(properties->Read(property.name, &value))) continue;
    const com::HRESULT hr = com::put_property(component_, property.name, loadable(property.name, std::move(value)));
    if (com::failed(hr) && com::succeeded(first_failure)) {
      first_failure = hr;
      first_info = com::take_error_info();
    }
  }
  if (first_info) com::set_error_info(std::move(*first_info));
  return first_failure;
}

com::HRESULT QorNI488Init::SaveProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  com::Ptr<com::IPropertyBag> properties;
  if (com::HRESULT hr = com::query_interface(bag, properties); com::failed(hr)) return hr;
  for (const auto& property : io::kPersistedProperties) {
    auto value = com::get_property(component_, property.name);
    if (!value) return value.hr();
    if (com::HRESULT hr = properties->Write(property.name, *value); com::failed(hr)) return hr;
  }
  return com::S_OK;
}

}  // namespace gpib
