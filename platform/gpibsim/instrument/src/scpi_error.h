// SCPI error numbers of the 47310 and the way a handler reports one.
#pragma once

#include <exception>
#include <string_view>

namespace gpibsim::detail {

enum class ScpiCode : int {
  kNoError = 0,
  kCommandError = -100,
  kSyntaxError = -102,
  kDataTypeError = -104,
  kParameterNotAllowed = -108,
  kMissingParameter = -109,
  kUndefinedHeader = -113,
  kHeaderSuffixOutOfRange = -114,
  kInvalidStringData = -151,
  kInvalidBlockData = -161,
  kExecutionError = -200,
  kSettingsConflict = -221,
  kDataOutOfRange = -222,
  kTooMuchData = -223,
  kIllegalParameterValue = -224,
  kHardwareMissing = -241,
  kQueueOverflow = -350,
  kQueryInterrupted = -410,
};

// The standard text of an error number ("Undefined header"); texts hold no comma because
// clients split the ":SYST:ERR?" reply at commas.
std::string_view scpi_error_text(ScpiCode code);

// The standard event status bit that an error number sets: command 0x20, execution 0x10,
// device-dependent 0x08, query 0x04.
unsigned scpi_error_event_bit(ScpiCode code);

// Thrown by parsers and handlers; the dispatcher turns it into an error queue entry.
// Command errors (-1xx) end the rest of the program message, as their syntax is in doubt.
class ScpiError : public std::exception {
 public:
  explicit ScpiError(ScpiCode code) : code_(code) {}
  ScpiCode code() const { return code_; }
  const char* what() const noexcept override { return "SCPI error"; }

 private:
  ScpiCode code_;
};

}  // namespace gpibsim::detail
