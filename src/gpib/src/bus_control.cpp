/*
 * Carries out bus-level GPIB operations for one session through the session's library object. Most
 * calls go to the board index; go_to_local, the end-of-transmission mode and the service-request
 * wait go to the device descriptor. Statuses come back either from the call's return value via
 * session_.check or, for void-style calls, via session_.check_last. Script arrays are turned into
 * 16-bit address lists first. wait_for_service_request changes the session timeout and restores it
 * before returning.
 */
#include "bus_control.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "status_rule.h"

namespace gpib {
namespace {

using Addr = Ni488Library::Addr;
// The 16-bit form of -1: the end marker of a trigger list, and the address passed when every
// device is triggered.
constexpr Addr kNoAddress = 0xFFFF;
// list_listeners probes primary addresses 0 through 30 inclusive.
constexpr int kMaxPad = 30;
// Single command byte that local_lockout sends after enabling remote.
constexpr std::uint8_t kLocalLockout = 0x11;
// Option codes for ibask, asked of the board in bus_status and list_listeners.
constexpr int kOptSystemController = 0x0a;
constexpr int kOptPad = 0x01;

// Elements as 16-bit addresses; a 32-bit element by its low 16 bits.
Outcome to_addresses(const com::SafeArray& array, std::vector<Addr>* list) {
  // Masking to the low 16 bits makes a 32-bit -1 (0xFFFFFFFF) become 0xFFFF, the same terminator
  // as a 16-bit -1.
  auto take = [&](auto values) {
    for (auto v : values) list->push_back(static_cast<Addr>(static_cast<std::uint32_t>(v) & 0xFFFF));
  };
  switch (array.element_type()) {
    case com::VarType::I2:
      take(array.span<std::int16_t>());
      return Outcome::success();
    case com::VarType::I4:
      take(array.span<std::int32_t>());
      return Outcome::success();
    // The loop stops at the first element that is not I2 or I4. So the count check below succeeds
    // only when every element converted.
    case com::VarType::Variant:
      // Scripts build arrays of variants; they are taken when every element is an integer.
      for (const auto& element : array.span<com::Variant>()) {
        auto type = element.deref().type();
        if (type != com::VarType::I2 && type != com::VarType::I4) break;
        list->push_back(static_cast<Addr>(static_cast<std::uint32_t>(*element.deref().to_i4()) & 0xFFFF));
      }
      if (list->size() == array.size()) return Outcome::success();
      break;
    default:
      break;
  }
  return Outcome::fail(com::IO_E_FAILED, "Unsupported Data type for argument conversion.");
}

}  // namespace

// Resolves a by-reference variant first, then either triggers everyone or sends a -1-terminated
// list through TriggerList.
Outcome GpibBusControl::trigger_devices(const com::Variant& addresses) {
  const com::Variant& value = addresses.deref();
  auto& lib = session_.library();
  if (value.is_empty() || value.is_missing()) {
    lib.Trigger(session_.board(), kNoAddress);
    return session_.check_last();
  }
  const com::SafeArray* array = value.array_if();
  if (!array) return Outcome::fail(com::IO_E_FAILED, "Addresses Must be an array!");
  std::vector<Addr> list;
  if (Outcome converted = to_addresses(*array, &list); !converted.ok()) return converted;
  // Entries after the first -1 are ignored.
  auto end = std::find(list.begin(), list.end(), kNoAddress);
  if (end == list.end()) return Outcome::fail(com::IO_E_FAILED, "Address list not terminated with -1.");
  // The library stops at the -1; more than it can hold is refused rather than cut short.
  if (static_cast<std::size_t>(end - list.begin()) + 1 > kMaxTriggerList)
    return Outcome::fail(com::IO_E_FAILED, "Address list too long: at most 31 addresses and the -1.");
  // Example: {5, 7, -1} has the terminator at index 2, so 2 + 1 = 3 entries, within the 32-entry
  // limit. Thirty-two addresses plus -1 would be 33 and is refused above.
  lib.TriggerList(session_.board(), list.data());
  return session_.check_last();
}

// Triggers only the session's primary address, narrowed to the library's address type.
Outcome GpibBusControl::trigger() {
  session_.library().Trigger(session_.board(), static_cast<Addr>(session_.primary()));
  return session_.check_last();
}

// Each serial poll is repeated while the poll status still shows a pending request. After
// kMaxFlushPolls polls it fails with the library's error text for code 16.
Outcome GpibBusControl::flush_service_requests() {
  for (int polls = 0; polls < kMaxFlushPolls; ++polls) {
    std::uint8_t status_byte = 0;
    LibraryStatus status;
    if (Outcome polled = session_.serial_poll(&status_byte, &status); !polled.ok()) return polled;
    if (!(status.sta & kStaRqs)) return Outcome::success();
  }
  return Outcome::fail(com::IO_E_FAILED, std::string(error_text(16)));
}

// Request 1 clears the interface on the board. Request 2 sets the device's end-of-transmission
// mode to value. Any other request fails.
Outcome GpibBusControl::bus_control(std::int32_t request, std::int32_t value) {
  auto& lib = session_.library();
  switch (request) {
    case 1:
      // Interface clear is the board's; the end-of-transmission mode stays the device's,
      // whose writes it governs.
      return session_.check(lib.ibsic(session_.board()));
    case 2:
      return session_.check(lib.ibeot(session_.descriptor(), value));
    default:
      return Outcome::fail(com::IO_E_FAILED, "Error::Unknown GPIB Control request.");
  }
}

Outcome GpibBusControl::line_asserted(int valid_bit, std::int32_t* value) {
  short lines = 0;
  const int sta = session_.library().iblines(session_.board(), &lines);
  // The failure carries E_FAIL and an empty message, not the library's error text.
  if (!session_.check(sta).ok()) return Outcome::fail(com::E_FAIL, {});
  *value = (lines & valid_bit) && (lines & (valid_bit << 8)) ? 1 : 0;
  return Outcome::success();
}

// The lines and the system-controller setting are the board's: the library answers them
// only through the board descriptor (the board index).
Outcome GpibBusControl::bus_status(std::int32_t request, std::int32_t* value) {
  // Captured once from the previous library call. Requests 5 to 7 read bits of that status and
  // make no new call.
  const int last = session_.last_status().sta;
  auto bit = [&](int mask) {
    *value = (last & mask) ? 1 : 0;
    return Outcome::success();
  };
  switch (request) {
    case 1:
      return line_asserted(0x10, value);
    case 2:
      return line_asserted(0x20, value);
    case 3:
      return line_asserted(0x02, value);
    case 4: {
      int answer = 0;
      // Asked of the board index, as the comment above the method requires.
      const int sta = session_.library().ibask(session_.board(), kOptSystemController, &answer);
      if (!session_.check(sta).ok()) return Outcome::fail(com::E_FAIL, {});
      *value = answer;
      return Outcome::success();
    }
    case 5:
      return bit(kStaCic);
    case 6:
      return bit(kStaTacs);
    case 7:
      return bit(kStaLacs);
    case 8:
      *value = session_.descriptor();
      return Outcome::success();
    // Request 9 succeeds without writing *value, so the caller's value stays as it was.
    case 9:
      return Outcome::success();
    default:
      return Outcome::fail(com::IO_E_FAILED, "Unknown request!");
  }
}

Outcome GpibBusControl::go_to_local() { return session_.check(session_.library().ibloc(session_.descriptor())); }

// Remote enable must succeed first; if it fails, the lockout byte is never sent.
Outcome GpibBusControl::local_lockout() {
  auto& lib = session_.library();
  if (Outcome enabled = session_.check(lib.ibsre(session_.board(), 1)); !enabled.ok()) return enabled;
  return session_.check(lib.ibcmd(session_.board(), &kLocalLockout, 1));
}

// A negative address wraps: -1 becomes 0xFFFF. The status is read afterwards with check_last, not
// from a return value.
Outcome GpibBusControl::pass_control(std::int16_t address) {
  session_.library().PassControl(session_.board(), static_cast<Addr>(address));
  return session_.check_last();
}

Outcome GpibBusControl::remote_enable(bool on) {
  return session_.check(session_.library().ibsre(session_.board(), on ? 1 : 0));
}

// Only a byte (UI1) array is accepted; an empty one sends a zero-length command.
Outcome GpibBusControl::send_command_bytes(const com::Variant& bytes) {
  const com::SafeArray* array = bytes.deref().array_if();
  if (!array || array->element_type() != com::VarType::UI1)
    return Outcome::fail(com::IO_E_FAILED, "Command must be an array of Bytes.");
  auto data = array->span<std::uint8_t>();
  return session_.check(session_.library().ibcmd(session_.board(), data.data(), static_cast<long>(data.size())));
}

// The wait mask holds both timeout and request bits, so ibwait returns on either. Only a request
// bit leads to a serial poll; otherwise the result is an IO_E_TIMEOUT failure. The remembered
// timeout is restored on every path, including failures.
Outcome GpibBusControl::wait_for_service_request(std::int32_t timeout_ms, std::uint8_t* status_byte) {
  const std::int32_t remembered = session_.timeout();
  session_.set_timeout(timeout_ms);
  const int sta = session_.library().ibwait(session_.descriptor(), kStaTimo | kStaRqs);
  Outcome outcome = session_.check(sta);
  if (outcome.ok() && (sta & kStaRqs)) outcome = session_.serial_poll(status_byte);
  else if (outcome.ok()) outcome = Outcome::fail(com::IO_E_TIMEOUT, "No SRQ's detected, timeout occurred!");
  session_.set_timeout(remembered);
  return outcome;
}

Outcome GpibBusControl::list_listeners(int board, std::vector<std::string>* names) {
  auto& lib = session_.library();
  // A library that names its boards otherwise (the Linux library's "gpib0") does not find
  // this name; the board index is a board descriptor there as well.
  int ud = lib.ibfind(fmt::format("GPIB{}", board).c_str());
  // A negative descriptor from ibfind means the name was not found, so the board index itself is
  // used.
  if (ud < 0) ud = board;
  if (Outcome cleared = session_.check(lib.ibsic(ud)); !cleared.ok()) return cleared;
  int own_pad = -1;
  (void)lib.ibask(ud, kOptPad, &own_pad);
  bool found_any = false;
  for (int pad = 0; pad <= kMaxPad; ++pad) {
    if (pad == own_pad) continue;
    short listener = 0;
    const LibraryStatus status = session_.take_status(lib.ibln(ud, pad, 0, &listener));
    if (Outcome asked = check_status(status); !asked.ok()) {
      // A no-listener or bus error ends the scan successfully. The bare board name is added only
      // when no listener has been found yet. Any other error is returned as the failure.
      if (status.err != kErrNoListener && status.err != kErrBus) return asked;
      if (!found_any) names->push_back(fmt::format("GPIB{}", board));
      return Outcome::success();
    }
    if (listener) {
      names->push_back(fmt::format("GPIB{}::{}::INSTR", board, pad));
      found_any = true;
    }
  }
  // Reached when all 31 addresses answered without error; the names found so far stay in *names.
  return Outcome::success();
}

}  // namespace gpib
