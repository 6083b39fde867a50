// QorIOSocketInit: the IInitialize object of a QorIOSocket component (session lifecycle
// and property persistence). Made only by its component, never registered.
#pragma once

#include "com/dispatch.h"
#include "com/variant.h"
#include "io/iinitialize.h"
#include "ioutils/io_dispatch.h"

namespace iosocket {

class QorIOSocket;

class QorIOSocketInit final : public com::DispatchObject<ioutils::kIOInitializeTable> {
 public:
  // The component this object works on; null when the component goes. The component owns
  // this object, so the reference back is not counted.
  void attach(QorIOSocket* component) { component_ = component; }

  com::HRESULT Close() override;
  com::HRESULT GetProperties(com::Variant* properties) override;
  // Connects again to the address of the last connection.
  com::HRESULT Initialize() override;
  com::HRESULT LoadProperties(com::IUnknown* bag) override;
  com::HRESULT SaveProperties(com::IUnknown* bag) override;

 private:
  QorIOSocket* component_ = nullptr;
};

}  // namespace iosocket
