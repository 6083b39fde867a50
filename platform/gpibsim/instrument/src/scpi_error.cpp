/*
 * Maps each SCPI error number to its standard text through a fixed table searched in order, and to
 * a standard event status bit chosen by the hundreds range of the number.
 */
#include "scpi_error.h"

#include <array>
#include <utility>

namespace gpibsim::detail {
namespace {

constexpr std::array<std::pair<ScpiCode, std::string_view>, 18> kTexts{{
    {ScpiCode::kNoError, "No error"},
    {ScpiCode::kCommandError, "Command error"},
    {ScpiCode::kSyntaxError, "Syntax error"},
    {ScpiCode::kDataTypeError, "Data type error"},
    {ScpiCode::kParameterNotAllowed, "Parameter not allowed"},
    {ScpiCode::kMissingParameter, "Missing parameter"},
    {ScpiCode::kUndefinedHeader, "Undefined header"},
    {ScpiCode::kHeaderSuffixOutOfRange, "Header suffix out of range"},
    {ScpiCode::kInvalidStringData, "Invalid string data"},
    {ScpiCode::kInvalidBlockData, "Invalid block data"},
    {ScpiCode::kExecutionError, "Execution error"},
    {ScpiCode::kSettingsConflict, "Settings conflict"},
    {ScpiCode::kDataOutOfRange, "Data out of range"},
    {ScpiCode::kTooMuchData, "Too much data"},
    {ScpiCode::kIllegalParameterValue, "Illegal parameter value"},
    {ScpiCode::kHardwareMissing, "Hardware missing"},
    {ScpiCode::kQueueOverflow, "Queue overflow"},
    {ScpiCode::kQueryInterrupted, "Query INTERRUPTED"},
}};

}  // namespace

std::string_view scpi_error_text(ScpiCode code) {
  // A linear search over the 18 entries; a code missing from the table, such as any other integer
  // cast to ScpiCode, gets the generic text "Error".
  for (const auto& [c, text] : kTexts) {
    if (c == code) return text;
  }
  return "Error";
}

unsigned scpi_error_event_bit(ScpiCode code) {
  const int n = static_cast<int>(code);
  // The ranges run by hundreds, so -222 lies in (-300, -200] and gives 0x10; kNoError (0) and any
  // number at or below -500 give 0.
  if (n <= -100 && n > -200) return 0x20;
  if (n <= -200 && n > -300) return 0x10;
  if (n <= -300 && n > -400) return 0x08;
  if (n <= -400 && n > -500) return 0x04;
  return 0;
}

}  // namespace gpibsim::detail
