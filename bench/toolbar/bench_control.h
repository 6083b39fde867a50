// The control of the toolbar schedule benchmark: it stands in for the toolbar control, which
// is created by its ProgID. DoConnect connects the server to the instrument it was given and
// the spreadsheet's data connection to the application; DoDataTransfer goes through the
// connection's "Get Data" with a dialog that confirms a schedule of a given number of runs
// a second apart; each StartTransfer is one TransferDataToApp into the workbook, timed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace benchcontrol {

inline constexpr const char* kProgId = "QorBench.TransferControl";

struct IBenchControl : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{5D0C3E52-7A1B-4C8E-9F21-3B6A0E4D7C19}");
  using base = com::IUnknown;

  // The instrument DoConnect connects the server to, the runs DoDataTransfer confirms and
  // the date of the first.
  virtual void configure(std::string resource, std::int32_t runs, com::Date first) = 0;
  // The wall time of each StartTransfer, in order, and the processor time the process spent
  // in it (less sensitive to other work on the machine).
  virtual const std::vector<std::chrono::nanoseconds>& transfer_times() = 0;
  virtual const std::vector<std::chrono::nanoseconds>& transfer_cpu_times() = 0;
  // The first failure of a transfer, with its description; empty while none failed.
  virtual const std::string& failure() = 0;
};

}  // namespace benchcontrol
