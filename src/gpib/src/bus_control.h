// GpibBusControl: the bus-level operations of a session (triggers, remote and local
// control, controller passing, raw commands, lines, service requests) and the search for
// listeners on a board. Each maps onto one or a few library calls and reports by the
// status rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "com/variant.h"
#include "gpib_session.h"
#include "outcome.h"

namespace gpib {

class GpibBusControl {
 public:
  // TriggerList reads at most this many entries, the terminating -1 included.
  static constexpr std::size_t kMaxTriggerList = 32;
  // A device that keeps asking for service is given up on after this many polls.
  static constexpr int kMaxFlushPolls = 1000;

  explicit GpibBusControl(GpibSession& session) : session_(session) {}

  // An empty or missing value triggers every device; else an array of 16- or 32-bit
  // addresses ended by -1.
  Outcome trigger_devices(const com::Variant& addresses);
  Outcome trigger();
  Outcome flush_service_requests();
  Outcome bus_control(std::int32_t request, std::int32_t value);
  Outcome bus_status(std::int32_t request, std::int32_t* value);
  Outcome go_to_local();
  Outcome local_lockout();
  Outcome pass_control(std::int16_t address);
  Outcome remote_enable(bool on);
  Outcome send_command_bytes(const com::Variant& bytes);
  // Waits up to timeout_ms for the device's service request and polls it; the session's
  // timeout is the same afterwards.
  Outcome wait_for_service_request(std::int32_t timeout_ms, std::uint8_t* status_byte);
  // Adds "GPIB<board>::<pad>::INSTR" for every listener on the board (or "GPIB<board>"
  // when the bus answers that nobody listens).
  Outcome list_listeners(int board, std::vector<std::string>* names);

 private:
  Outcome line_asserted(int valid_bit, std::int32_t* value);

  GpibSession& session_;
};

}  // namespace gpib
