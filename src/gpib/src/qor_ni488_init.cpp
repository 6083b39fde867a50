#include "qor_ni488_init.h"

#include "com/dispatch_client.h"
#include "com/ipropertybag.h"
#include "error_report.h"
#include "io/io_ids.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

constexpr char kGone[] = "The component of this IInitialize object has been released.";

com::HRESULT gone() { return report(Op::InitializeProperties, com::E_UNEXPECTED, kGone); }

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
  for (const auto& property : io::kPersistedProperties) {
    com::Variant value;
    // A bag written by an older component may lack a property: it keeps its value.
    if (com::failed(properties->Read(property.name, &value))) continue;
    if (com::HRESULT hr = com::put_property(component_, property.name, value); com::failed(hr)) return hr;
  }
  return com::S_OK;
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
