// QorNI488Init: the IInitialize object of a QorNI488 component (session lifecycle and
// property persistence). Made only by its component, never registered.
#pragma once

#include <mutex>

#include "com/dispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iinitialize.h"
#include "ini488ioinit.h"
#include "ioutils/io_dispatch.h"

namespace gpib {

class QorNI488Init final : public com::DispatchObject<ioutils::kIOInitializeTable, INI488IOInit> {
 public:
  com::HRESULT SetNI488(QorNI488* component) override;

  com::HRESULT Close() override;
  com::HRESULT GetProperties(com::Variant* properties) override;
  com::HRESULT Initialize() override;
  com::HRESULT LoadProperties(com::IUnknown* bag) override;
  com::HRESULT SaveProperties(com::IUnknown* bag) override;

 private:
  // The component while it lives; its properties are read and written through its
  // automation interface, as a script would.
  QorNI488* component_ = nullptr;
};

}  // namespace gpib
