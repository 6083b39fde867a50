// One GPIB interface board: its own descriptor settings, the devices on its cable, the bus
// lines it drives or sees, and who is addressed to talk and to listen.
#pragma once

#include "bus_device.h"
#include "session.h"

#include <gpibsim/config.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gpibsim {

class TraceWriter;

class Board {
 public:
  using Address = std::pair<int, int>;  // primary, secondary (0: none)

  Board(const BoardConfig& config, TraceWriter* trace);

  int index() const { return index_; }
  const std::string& name() const { return name_; }
  int own_pad() const { return session_.pad(); }
  Session& session() { return session_; }
  const Session& session() const { return session_; }

  BusDevice* device_at(int pad, int sad) const;
  std::vector<BusDevice*> devices_at_pad(int pad) const;
  bool has_devices() const { return !devices_.empty(); }

  bool is_controller() const { return controller_; }
  bool system_controller() const;
  bool remote_enable() const { return ren_; }
  void set_remote_enable(bool on) { ren_ = on; }
  // A device asks for service. With automatic serial polling on, the board polls it at
  // once and queues its status byte: the device descriptor shows RQS until ibrsp takes the
  // byte, and the SRQ line (and SRQI) is released.
  bool service_request() const;
  bool autopoll() const;
  bool srq_line() const { return service_request() && !autopoll(); }

  // The board-level status bits (CIC, ATN, TACS, LACS, SRQI).
  int status_bits() const;
  // iblines: the monitored lines and which of them are asserted.
  short lines() const;

  // IFC: every device unaddressed, the board controller in charge again.
  void interface_clear();
  // Takes the board back to its state when opened.
  void reset();
  // One command byte sent with ATN (addressing or a universal/addressed command).
  void command(std::uint8_t byte);
  void end_commands() { attention_ = false; }    // standby: ATN released
  void take_attention() { attention_ = true; }   // active again: ATN asserted

  // Addressed state for board-level data transfers.
  std::vector<BusDevice*> listening_devices() const;
  BusDevice* talking_device() const;
  bool board_talks() const { return talker_ && talker_->first == own_pad(); }
  bool board_listens() const;
  bool serial_poll_mode() const { return serial_poll_mode_; }

 private:
  enum class Addressed { none, listener, talker };
  void address_listener(int pad) { listeners_.push_back({pad, 0}); last_ = Addressed::listener; }
  void address_talker(int pad) { talker_ = Address{pad, 0}; last_ = Addressed::talker; }
  void address_secondary(int sad);
  void unlisten() { listeners_.clear(); last_ = Addressed::none; }
  void untalk() { talker_.reset(); last_ = Addressed::none; }
  void for_listeners(void (BusDevice::*action)());
  void pass_control();

  int index_;
  std::string name_;
  Session session_;
  std::vector<std::unique_ptr<BusDevice>> devices_;
  bool controller_ = true;
  bool ren_ = false;
  bool attention_ = false;
  bool serial_poll_mode_ = false;
  std::vector<Address> listeners_;
  std::optional<Address> talker_;
  Addressed last_ = Addressed::none;  // the address a secondary address byte extends
};

}  // namespace gpibsim
