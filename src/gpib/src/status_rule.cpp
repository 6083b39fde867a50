/*
 * Turns a library status into an Outcome: success while the status word's error bit is clear, else
 * a failure whose text comes from the error number and whose result is IO_E_TIMEOUT only for the
 * abort number.
 */
#include "status_rule.h"

#include <array>
#include <string>

namespace gpib {
namespace {

// Indexed by error number 0 to 20; several slots hold the plain "Unknown Error" text, which
// differs from the text for numbers outside the table.
constexpr std::array<std::string_view, 21> kErrorTexts{
    "System Error",
    "Function Requires GPIB board to be Commander In Charge",
    "No Listeners on the GPIB board",
    "GPIB board not addresses correctly",
    "Invalid argument to function call",
    "GPIB board not System Controller as required",
    "Timeout occurred",
    "Nonexistent GPIB board",
    "DMA error",
    "Unknown Error",
    "Asynchronous I/O in progress",
    "No capability for operation",
    "File system error",
    "Unknown Error",
    "GPIB bus error",
    "Serial poll status byte queue overflow",
    "SRQ stuck in ON position",
    "Unknown Error",
    "Unknown Error",
    "Unknown Error",
    "Table problem",
};
constexpr std::string_view kBeyondTable = "Unknown Error has occurred!";

}  // namespace

std::string_view error_text(int error_number) {
  // A negative number is as unknown as one beyond the table.
  if (error_number < 0 || error_number >= static_cast<int>(kErrorTexts.size())) return kBeyondTable;
  return kErrorTexts[static_cast<std::size_t>(error_number)];
}

Outcome check_status(const LibraryStatus& status) {
  if (!status.failed()) return Outcome::success();
  // As the tests show, err 6 gives IO_E_TIMEOUT with "Timeout occurred", while err 2 gives
  // IO_E_FAILED with "No Listeners on the GPIB board".
  const com::HRESULT hr = status.err == kErrAbort ? com::IO_E_TIMEOUT : com::IO_E_FAILED;
  return Outcome::fail(hr, std::string(error_text(status.err)));
}

}  // namespace gpib
