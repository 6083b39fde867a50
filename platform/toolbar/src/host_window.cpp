#include "toolbar/host_window.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace toolbar {

// Answers a control's questions about where it lives. Each query first checks, by COM identity,
// that the caller passes the one control held, then hands out the document or window handle given
// at construction. ContainingWorkbook and ContainingDocument share one path, which also requires
// the asked kind to match the host kind.
com::HRESULT HostWindow::check(com::IUnknown* control) const {
  if (!control || !control_ || com::identity(control).get() != control_)
    return com::report_error(com::E_INVALIDARG, "the control asked about is not the one this toolbar holds", "toolbar");
  return com::S_OK;
}

com::HRESULT HostWindow::containing(office::HostKind kind, com::IUnknown* control, com::IDispatch** out) const {
  if (!out) return com::E_POINTER;
  *out = nullptr;
  if (com::HRESULT hr = check(control); com::failed(hr)) return hr;
  if (kind != host_)
    return com::report_error(com::E_INVALIDARG,
                             fmt::format("the control lives in the {}, not in the {}", office::host_kind_name(host_),
                                         office::host_kind_name(kind)),
                             "toolbar");
  // AddRef before handing out the raw pointer, since the caller owns one reference.
  document_->AddRef();
  *out = document_.get();
  return com::S_OK;
}

com::HRESULT HostWindow::ContainingWorkbook(com::IUnknown* control, com::IDispatch** workbook) {
  return containing(office::HostKind::spreadsheet, control, workbook);
}

com::HRESULT HostWindow::ContainingDocument(com::IUnknown* control, com::IDispatch** document) {
  return containing(office::HostKind::word_processor, control, document);
}

com::HRESULT HostWindow::WindowHandle(com::IUnknown* control, std::int32_t* handle) {
  if (!handle) return com::E_POINTER;
  if (com::HRESULT hr = check(control); com::failed(hr)) return hr;
  *handle = window_handle_;
  return com::S_OK;
}

}  // namespace toolbar
