/*
 * Keeps the status state of the instrument: an error queue bounded at kErrorQueueSize, the
 * standard event status register, and the two enables that status_byte() folds into the status
 * byte. push_error() fills the queue and sets the error's event bit, and pop_error() drains the
 * queue one entry per call.
 */
#include "status_registers.h"

#include <fmt/format.h>

#include "gpibsim/instrument.h"

namespace gpibsim::detail {
namespace {

constexpr std::uint8_t kMav = 0x10;
constexpr std::uint8_t kEsb = 0x20;
constexpr std::uint8_t kMss = 0x40;

}  // namespace

void StatusRegisters::push_error(ScpiCode code) {
  esr_ |= static_cast<std::uint8_t>(scpi_error_event_bit(code));
  if (errors_.size() < kErrorQueueSize) {
    errors_.push_back(code);
  } else {
    // SCPI keeps the oldest entries and marks the loss in the last place.
    errors_.back() = ScpiCode::kQueueOverflow;
  }
}

std::string StatusRegisters::pop_error() {
  ScpiCode code = ScpiCode::kNoError;
  if (!errors_.empty()) {
    code = errors_.front();
    errors_.pop_front();
  }
  return fmt::format("{},\"{}\"", static_cast<int>(code), scpi_error_text(code));
}

std::uint8_t StatusRegisters::read_and_clear_esr() {
  const auto value = esr_;
  esr_ = 0;
  return value;
}

void StatusRegisters::clear() {
  esr_ = 0;
  errors_.clear();
}

std::uint8_t StatusRegisters::status_byte(bool message_available) const {
  std::uint8_t stb = 0;
  if (message_available) stb |= kMav;
  if ((esr_ & ese) != 0) stb |= kEsb;
  // MSS summarises every bit except itself that sre enables. With ese and sre both 32 and an error
  // pending, MAV clear gives 0x20 | 0x40 = 0x60.
  if ((stb & sre & ~kMss) != 0) stb |= kMss;
  return stb;
}

}  // namespace gpibsim::detail
