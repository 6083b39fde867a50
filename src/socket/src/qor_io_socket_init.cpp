/*
 * Forwards each IInitialize call to the owning socket component. Every call first checks that the
 * component is still attached and, when it is not, reports E_UNEXPECTED through gone(). Otherwise
 * it hands the work to the component's session close, its Connect, or the shared property helpers.
 */
#include "qor_io_socket_init.h"

#include "error_report.h"
#include "ioutils/io_properties.h"
#include "qor_io_socket.h"

namespace iosocket {
namespace {

// Every method returns this once attach has set the component to null.
com::HRESULT gone() {
  return report(Op::InitializeProperties, com::E_UNEXPECTED, "The component of this IInitialize object has been released.");
}

}  // namespace

com::HRESULT QorIOSocketInit::Close() {
  if (!component_) return gone();
  component_->close_session();
  return com::S_OK;
}

com::HRESULT QorIOSocketInit::GetProperties(com::Variant* properties) {
  if (!properties) return com::E_POINTER;
  if (!component_) return gone();
  return report_inner(Op::InitializeProperties, ioutils::get_io_properties(component_, properties));
}

com::HRESULT QorIOSocketInit::Initialize() {
  if (!component_) return gone();
  // An empty variant is passed instead of an address, so Connect itself decides which address to
  // use.
  return component_->Connect(com::Variant());
}

com::HRESULT QorIOSocketInit::LoadProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  return ioutils::load_io_properties(component_, bag);
}

com::HRESULT QorIOSocketInit::SaveProperties(com::IUnknown* bag) {
  if (!component_) return gone();
  return ioutils::save_io_properties(component_, bag);
}

}  // namespace iosocket
