// A small control that stands in for the toolbar control in the toolbar's tests: it does
// what IToolbarSupport asks with a schedule from its property bag and records every call.
//
// Its bag: "Runs" (runs of a confirmed transfer, -1 for no end), "First" (date of the first
// run), "IntervalSeconds", "Confirm" (whether DoDataTransfer confirms); Save adds "Saves".
#pragma once

#include <string>
#include <vector>

#include "com/unknown.h"
#include "com/variant.h"

namespace toolbartest {

inline constexpr const char* kProgId = "QorToolbarTest.TestControl";

struct ITestControl : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{08BBFEEB-89AD-4DF4-902F-F682244B3B0E}");
  using base = com::IUnknown;

  // Every call, in order: "SetSite", "InitNew", "Load", "ConnectedApplication", the
  // operations by name, "StopTransfer(true)" or "StopTransfer(false)".
  virtual const std::vector<std::string>& calls() = 0;
  // The start dates it handed out: DoDataTransfer's, then each StartTransfer's.
  virtual const std::vector<com::Date>& returned_dates() = 0;
  virtual int start_transfers() = 0;
  // What it was given; null when nothing.
  virtual com::IUnknown* site() = 0;
  virtual com::IDispatch* application() = 0;
};

}  // namespace toolbartest
