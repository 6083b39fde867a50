#include "bus_device.h"

#include "trace_writer.h"

#include <fmt/format.h>

#include <algorithm>

namespace gpibsim {
namespace {

constexpr std::uint8_t kMav = 0x10;
constexpr std::uint8_t kRqs = 0x40;

std::string device_name(int board, const DeviceConfig& config) {
  if (config.sad) return fmt::format("GPIB{}::{}::{}", board, config.pad, *config.sad);
  return fmt::format("GPIB{}::{}", board, config.pad);
}

std::string_view without_terminator(std::string_view message) {
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  return message;
}

// A reply with its bytes changed: the high bit flipped on all but the terminator, so that
// no number or keyword in it survives.
void garble(std::string& reply) {
  std::size_t body = without_terminator(reply).size();
  for (std::size_t i = 0; i < body; ++i) reply[i] = static_cast<char>(reply[i] ^ 0x80);
}

// A definite-length block that ends at half the length its header announces; any other
// reply loses the second half of its text. The terminator stays, as from a device that
// gave up mid-transfer.
void truncate(std::string& reply) {
  std::string_view body = without_terminator(reply);
  std::size_t keep = body.size() / 2;
  if (body.size() >= 2 && body[0] == '#' && body[1] >= '1' && body[1] <= '9') {
    std::size_t digits = static_cast<std::size_t>(body[1] - '0');
    std::size_t header = 2 + digits;
    std::size_t length = 0;
    for (std::size_t i = 2; i < header && i < body.size(); ++i) length = length * 10 + static_cast<std::size_t>(body[i] - '0');
    keep = std::min(body.size(), header + length / 2);
  }
  reply = std::string(body.substr(0, keep)) + "\n";
}

}  // namespace

BusDevice::BusDevice(int board, const DeviceConfig& config, TraceWriter* trace)
    : pad_(config.pad),
      sad_(config.sad.value_or(0)),
      name_(device_name(board, config)),
      instrument_(config.instrument),
      faults_(config.faults),
      trace_(trace) {}

bool BusDevice::accepts(std::string_view data) const {
  std::string message = input_ + std::string(data);
  return std::none_of(faults_.begin(), faults_.end(), [&](const FaultConfig& fault) {
    return fault.kind == FaultKind::no_listener && message.starts_with(fault.match);
  });
}

void BusDevice::listen(std::string_view data, bool end, Clock::time_point now) {
  input_.append(data);
  if (!end && (input_.empty() || input_.back() != '\n')) return;
  std::string message(without_terminator(input_));
  input_.clear();
  receive(message, now);
}

void BusDevice::receive(const std::string& message, Clock::time_point now) {
  if (trace_) trace_->record(name_, TraceWriter::Direction::in, message);
  // A new message ends the reply still being talked, as on an IEEE 488.2 device.
  reply_.clear();
  sent_ = 0;
  garble_next_ = truncate_next_ = false;
  reply_ready_ = now;
  instrument_.write(message);
  arm_faults(message, now);
  update_service_request();
}

void BusDevice::arm_faults(const std::string& message, Clock::time_point now) {
  for (const FaultConfig& fault : faults_) {
    if (!message.starts_with(fault.match)) continue;
    switch (fault.kind) {
      case FaultKind::timeout: (void)instrument_.take_output(); break;
      case FaultKind::garble: garble_next_ = true; break;
      case FaultKind::truncate: truncate_next_ = true; break;
      case FaultKind::delay: reply_ready_ = now + std::chrono::milliseconds(fault.ms); break;
      case FaultKind::device_error: instrument_.raise_event_status(static_cast<std::uint8_t>(fault.esr)); break;
      case FaultKind::srq: service_requested_ = true; break;
      case FaultKind::no_listener: break;  // refused before the message arrived
    }
  }
}

bool BusDevice::can_talk(Clock::time_point now) const {
  return reply_pending() || (instrument_.output_pending() && now >= reply_ready_);
}

std::optional<BusDevice::Clock::time_point> BusDevice::reply_due() const {
  if (reply_pending() || !instrument_.output_pending()) return std::nullopt;
  return reply_ready_;
}

void BusDevice::start_reply() {
  instrument_.take_output(reply_);  // the old reply's memory serves the next large one
  sent_ = 0;
  if (garble_next_) garble(reply_);
  if (truncate_next_) truncate(reply_);
  garble_next_ = truncate_next_ = false;
  if (trace_) trace_->record(name_, TraceWriter::Direction::out, without_terminator(reply_));
}

std::uint8_t BusDevice::serial_poll() {
  update_service_request();
  std::uint8_t status = static_cast<std::uint8_t>(instrument_.status_byte() & ~kRqs);
  if (reply_pending()) status |= kMav;
  if (service_requested_) status |= kRqs;
  service_requested_ = false;
  return status;
}

void BusDevice::clear() {
  instrument_.device_clear();
  input_.clear();
  reply_.clear();
  sent_ = 0;
  garble_next_ = truncate_next_ = false;
  update_service_request();
}

void BusDevice::trigger() {
  instrument_.trigger();
  update_service_request();
}

// The device asks for service when its summary bit rises; a poll takes the request back,
// and only a new rise asks again.
void BusDevice::update_service_request() {
  bool summary = (instrument_.status_byte() & kRqs) != 0;
  if (summary && !summary_was_set_) service_requested_ = true;
  summary_was_set_ = summary;
}

}  // namespace gpibsim
