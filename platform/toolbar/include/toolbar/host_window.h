// The toolbar's site in one document: the host window provider its control asks for the
// workbook or document that holds it and for the window that owns its dialogs.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "office/addin_file.h"
#include "toolbar/itoolbarsupport.h"

namespace toolbar {

class HostWindow : public com::DispatchObject<kHostWindowProviderTable> {
 public:
  HostWindow(office::HostKind host, com::Ptr<com::IDispatch> document, std::int32_t window_handle)
      : host_(host), document_(std::move(document)), window_handle_(window_handle) {}

  // The control this site holds, compared by identity; no reference is kept, the control
  // holds the site.
  void hold(com::IUnknown* control) { control_ = control ? com::identity(control).get() : nullptr; }

  com::HRESULT ContainingWorkbook(com::IUnknown* control, com::IDispatch** workbook) override;
  com::HRESULT ContainingDocument(com::IUnknown* control, com::IDispatch** document) override;
  com::HRESULT WindowHandle(com::IUnknown* control, std::int32_t* handle) override;

 private:
  com::HRESULT check(com::IUnknown* control) const;
  com::HRESULT containing(office::HostKind kind, com::IUnknown* control, com::IDispatch** out) const;

  office::HostKind host_;
  com::Ptr<com::IDispatch> document_;
  std::int32_t window_handle_;
  com::IUnknown* control_ = nullptr;
};

}  // namespace toolbar
