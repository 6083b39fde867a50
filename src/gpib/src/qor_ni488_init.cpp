/*
 * Forwards each IInitialize call to the component through the raw pointer SetNI488 stores; while
 * it is null, calls report E_UNEXPECTED with the released-component text, always under
 * Op::InitializeProperties. Initialize connects through the component's own Connect with the
 * string built from its address properties.
 */
#include "qor_ni488_init.h"

#include "com/errorinfo.h"
#include "error_report.h"
#include "ioutils/io_properties.h"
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
  // A null out pointer returns E_POINTER before the component check and without publishing error
  // information.
  if (!properties) return com::E_POINTER;
  if (!component_) return gone();
  return report_inner(Op::InitializeProperties, ioutils::get_io_properties(component_, properties));
}

com::HRESULT QorNI488Init::Initialize() {
  if (!component_) return gone();
  auto connect = component_->connect_string_from_properties();
  // No board set means no connect string, so the failure is reported before any connect is tried.
  if (!connect)
    return report(Op::Initialize, com::IO_E_FAILED, "Must set Board Number and Primary Address befor Initiailze is called.");
  return component_->Connect(com::Variant(*connect));
}

com::HRESULT QorNI488Init::LoadProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  return ioutils::load_io_properties(component_, bag);
}

com::HRESULT QorNI488Init::SaveProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  return ioutils::save_io_properties(component_, bag);
}

}  // namespace gpib
