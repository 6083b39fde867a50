// The toolbar in one document: it creates the control that the add-in names inside the
// document, restores the control's state from the document, hands it the application,
// routes each button of the command bar to the matching IToolbarSupport operation and keeps
// the repetition schedule.
//
// The schedule: when DoDataTransfer confirms a transfer, StartTransfer runs at the start
// date it returned, then again at each date a run returns while it answers moreTransfers;
// pressing the stop button (or request_stop) ends it with StopTransfer(true). Waiting goes
// through the injected Clock. Everything but request_stop runs on the host's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addin_file.h"
#include "toolbar/clock.h"
#include "toolbar/host_window.h"
#include "toolbar/itoolbarsupport.h"

namespace toolbar {

// The document the toolbar lives in, as the host knows it.
struct HostDocument {
  office::HostKind host = office::HostKind::word_processor;
  com::Ptr<com::IDispatch> application;  // answers CommandBars with the add-in's bar
  // The workbook or document; its saved control state comes through office::IControlContainer.
  com::Ptr<com::IDispatch> document;
  std::int32_t window_handle = 0;
};

class ToolbarDriver {
 public:
  // Fails when the application shows no command bar of the add-in, the control cannot be
  // created by its ProgID or lacks IToolbarSupport, or its saved state does not load.
  static com::Result<std::unique_ptr<ToolbarDriver>> attach(const office::AddinFile& addin, HostDocument host,
                                                            Clock& clock);
  ~ToolbarDriver();

  const com::Ptr<IToolbarSupport>& control() const { return control_; }
  const com::Ptr<HostWindow>& site() const { return site_; }

  // A press of the button at that 1-based position; a button that is hidden or disabled
  // does nothing and says so. The control's own failures come back as its HRESULT.
  [[nodiscard]] com::HRESULT press(std::int32_t position);

  bool scheduled() const { return next_run_.has_value(); }
  std::optional<com::Date> next_run() const { return next_run_; }
  // Runs StartTransfer when a run is due; S_FALSE when none is.
  [[nodiscard]] com::HRESULT run_due();
  // Waits for each run and runs it, until the schedule ends or is stopped.
  [[nodiscard]] com::HRESULT run_schedule();
  // From any thread: the schedule stops at the end of the current wait or run.
  void request_stop();
  // The user stops the schedule: StopTransfer(true).
  [[nodiscard]] com::HRESULT stop();

  // Stores the control's state in the document, for the document's next save.
  [[nodiscard]] com::HRESULT save_control();

 private:
  ToolbarDriver(const office::AddinFile& addin, HostDocument host, Clock& clock);
  [[nodiscard]] com::HRESULT create_control(const std::string& prog_id);
  [[nodiscard]] com::HRESULT schedule(const com::Variant& date, std::string_view from);
  com::Result<bool> button_usable(std::int32_t position) const;

  office::AddinFile addin_;
  HostDocument host_;
  Clock& clock_;
  com::Ptr<HostWindow> site_;
  com::Ptr<com::IDispatch> bar_;  // the add-in's command bar in the application
  com::Ptr<IToolbarSupport> control_;
  std::optional<com::Date> next_run_;
  std::atomic<bool> stop_requested_{false};
};

}  // namespace toolbar
