// The contract between the office toolbar and the control it creates in each document:
// IToolbarSupport, which the control implements and the toolbar calls for every button and
// every run of a schedule; IHostWindowProvider, which the toolbar offers the control as its
// site; and the two container interfaces through which the control is placed in the
// document and its state restored (IObjectWithSite, IPersistPropertyBag).
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/ipropertybag.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace toolbar {

struct IToolbarSupport : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{983DC950-389D-402B-92A7-B623B97DB64A}");
  using base = com::IDispatch;

  virtual com::HRESULT DoAbout() = 0;  // 7
  virtual com::HRESULT DoSetup() = 0;  // 8
  virtual com::HRESULT DoConnect() = 0;  // 9
  virtual com::HRESULT put_ConnectedApplication(com::IDispatch* application) = 0;  // 10
  virtual com::HRESULT get_ConnectedApplication(com::IDispatch** application) = 0;  // 11
  virtual com::HRESULT DoSaveScreenImage() = 0;  // 12
  // True when the user confirmed a transfer; start_date is the date of its first run.
  virtual com::HRESULT DoDataTransfer(com::Variant* start_date, com::VariantBool* confirmed) = 0;  // 13
  virtual com::HRESULT StopTransfer(com::Variant* stop_date, com::VariantBool change_toolbar) = 0;  // 14
  // One run; when more_transfers comes back true, start_date is the date of the next one.
  virtual com::HRESULT StartTransfer(com::VariantBool* more_transfers, com::Variant* start_date) = 0;  // 15
  virtual com::HRESULT UpdateConnectedStatus() = 0;  // 16
  virtual com::HRESULT DoHelp() = 0;  // 17
};

// Late-bound, StopTransfer returns its stop date and StartTransfer the next start date;
// moreTransfers is StartTransfer's one argument, written back through a reference.
inline constexpr auto kToolbarSupportTable = com::dispatch_table<IToolbarSupport>(
    com::method<&IToolbarSupport::DoAbout>("DoAbout", 1), com::method<&IToolbarSupport::DoSetup>("DoSetup", 2),
    com::method<&IToolbarSupport::DoConnect>("DoConnect", 3),
    com::property<&IToolbarSupport::get_ConnectedApplication, &IToolbarSupport::put_ConnectedApplication>(
        "ConnectedApplication", 4),
    com::property_putref<&IToolbarSupport::put_ConnectedApplication>("ConnectedApplication", 4),
    com::method<&IToolbarSupport::DoSaveScreenImage>("DoSaveScreenImage", 5),
    com::method<&IToolbarSupport::DoDataTransfer>("DoDataTransfer", 6),
    com::method<&IToolbarSupport::StopTransfer>("StopTransfer", 7),
    com::method<&IToolbarSupport::StartTransfer>("StartTransfer", 8),
    com::method<&IToolbarSupport::UpdateConnectedStatus>("UpdateConnectedStatus", 9),
    com::method<&IToolbarSupport::DoHelp>("DoHelp", 10));

// What the control asks of the toolbar about where it lives.
struct IHostWindowProvider : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{62988A69-FFB0-4D6E-9A90-557E88519DC4}");
  using base = com::IDispatch;

  // The workbook (spreadsheet) or document (word processor) that holds the control;
  // E_INVALIDARG for a control the provider does not hold or a host of the other kind.
  virtual com::HRESULT ContainingWorkbook(com::IUnknown* control, com::IDispatch** workbook) = 0;  // 7
  virtual com::HRESULT ContainingDocument(com::IUnknown* control, com::IDispatch** document) = 0;  // 8
  // The handle of the host window that shows the control: the owner of its dialogs.
  virtual com::HRESULT WindowHandle(com::IUnknown* control, std::int32_t* handle) = 0;  // 9
};

inline constexpr auto kHostWindowProviderTable = com::dispatch_table<IHostWindowProvider>(
    com::method<&IHostWindowProvider::ContainingWorkbook>("ContainingWorkbook", 1),
    com::method<&IHostWindowProvider::ContainingDocument>("ContainingDocument", 2),
    com::method<&IHostWindowProvider::WindowHandle>("WindowHandle", 3));

// The container hands an object its site before anything else.
struct IObjectWithSite : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
  using base = com::IUnknown;

  virtual com::HRESULT SetSite(com::IUnknown* site) = 0;
  virtual com::HRESULT GetSite(const com::Guid& iid, void** site) = 0;
};

// A control that keeps its state in the document's property bag: InitNew for a document
// that holds none yet, Load when it is opened, Save when the document is saved.
struct IPersistPropertyBag : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{37D84F60-42CB-11CE-8135-00AA004BB851}");
  using base = com::IUnknown;

  virtual com::HRESULT InitNew() = 0;
  virtual com::HRESULT Load(com::IPropertyBag* bag) = 0;
  virtual com::HRESULT Save(com::IPropertyBag* bag, bool clear_dirty, bool save_all) = 0;
};

}  // namespace toolbar
