/*
 * Keeps one board's addressing and control state and applies GPIB command bytes to it. command()
 * sorts each byte into listener, talker or secondary addressing, or a command it carries out on
 * the devices. The other methods read that state to build the status bits, the line report and the
 * devices that take part in a board-level transfer.
 */
#include "board.h"

#include <gpibsim/ni488.h>

#include <algorithm>

namespace gpibsim {

Board::Board(const BoardConfig& config, TraceWriter* trace)
    : index_(config.board), name_(board_name(config)), session_(Session::for_board(config.board, config.pad)) {
  for (const DeviceConfig& device : config.devices) devices_.push_back(std::make_unique<BusDevice>(config.board, device, trace));
}

// Returns the first device, in configuration order, that answers at pad and sad, or null when none
// does.
BusDevice* Board::device_at(int pad, int sad) const {
  for (const auto& device : devices_)
    if (device->answers_at(pad, sad)) return device.get();
  return nullptr;
}

// Matches on the primary address alone, so devices at every secondary address of pad are returned.
std::vector<BusDevice*> Board::devices_at_pad(int pad) const {
  std::vector<BusDevice*> found;
  for (const auto& device : devices_)
    if (device->pad() == pad) found.push_back(device.get());
  return found;
}

bool Board::service_request() const {
  return std::any_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->requesting_service(); });
}

bool Board::autopoll() const { return session_.ask(IbcAUTOPOLL).value_or(0) != 0; }

int Board::status_bits() const {
  return (controller_ ? CIC : 0) | (attention_ ? ATN : 0) | (board_talks() ? TACS : 0) |
         (board_listens() ? LACS : 0) | (srq_line() ? SRQI : 0);
}

short Board::lines() const {
  // Idle acceptors hold NDAC, so it is asserted whenever a device is on the cable.
  int asserted = (ren_ ? BusREN : 0) | (srq_line() ? BusSRQ : 0) | (has_devices() ? BusNDAC : 0) |
                 (attention_ ? BusATN : 0);
  // Every monitored line is always reported valid; only REN, SRQ, NDAC and ATN can ever show as
  // asserted.
  int valid = ValidDAV | ValidNDAC | ValidNRFD | ValidIFC | ValidREN | ValidSRQ | ValidATN | ValidEOI;
  return static_cast<short>(asserted | valid);
}

void Board::interface_clear() {
  unlisten();
  untalk();
  serial_poll_mode_ = false;
  attention_ = false;
  controller_ = true;
}

void Board::reset() {
  // own_pad() is read from the old session before it is replaced, so a board pad changed since
  // opening survives the reset while for_board rebuilds the other settings; the devices themselves
  // are left as they are.
  session_ = Session::for_board(index_, own_pad());
  ren_ = false;
  interface_clear();
}

bool Board::board_listens() const {
  // Only the primary address is compared, so a listener entry at the board's pad counts whatever
  // its secondary address.
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Address& a) { return a.first == own_pad(); });
}

std::vector<BusDevice*> Board::listening_devices() const {
  std::vector<BusDevice*> found;
  for (const Address& address : listeners_)
    if (BusDevice* device = device_at(address.first, address.second)) found.push_back(device);
  return found;
}

BusDevice* Board::talking_device() const {
  return talker_ ? device_at(talker_->first, talker_->second) : nullptr;
}

void Board::address_secondary(int sad) {
  // The byte is kept whole, not reduced by 0x60, so 0x61 after a listen address stores {pad,
  // 0x61}; with nothing addressed since the last UNL or UNT it is dropped.
  if (last_ == Addressed::listener) listeners_.back().second = sad;
  if (last_ == Addressed::talker) talker_->second = sad;
}

bool Board::system_controller() const { return session_.ask(IbcSC).value_or(0) != 0; }

void Board::for_listeners(void (BusDevice::*action)()) {
  for (BusDevice* device : listening_devices()) (device->*action)();
}

void Board::pass_control() {
  // Only a talker other than the board itself can take control.
  if (talker_ && !board_talks()) controller_ = false;
}

void Board::command(std::uint8_t byte) {
  attention_ = true;
  byte &= 0x7F;  // the eighth bit is parity on the cable
  if (byte == UNL) return unlisten();
  if (byte == UNT) return untalk();
  // Worked cases: 0x25 adds a listener at pad 5 and 0x4A makes pad 10 the talker; the ranges stop
  // short of 0x3F, 0x5F and 0x7F.
  if (byte >= 0x20 && byte < 0x3F) return address_listener(byte - 0x20);
  if (byte >= 0x40 && byte < 0x5F) return address_talker(byte - 0x40);
  if (byte >= 0x60 && byte < 0x7F) return address_secondary(byte);
  switch (byte) {
    // SDC and GET reach only the devices now addressed to listen, while DCL clears every device on
    // the cable.
    case SDC: return for_listeners(&BusDevice::clear);
    case GET: return for_listeners(&BusDevice::trigger);
    case DCL:
      for (const auto& device : devices_) device->clear();
      return;
    case TCT: return pass_control();
    case SPE: serial_poll_mode_ = true; return;
    case SPD: serial_poll_mode_ = false; return;
    default: return;  // GTL, LLO, PPC, PPU: no state the simulation models
  }
}

}  // namespace gpibsim
