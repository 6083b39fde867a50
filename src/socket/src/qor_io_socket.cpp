/*
 * Implements the socket I/O component. IIO, IIOControl and IIOGpib calls check their arguments and
 * then work through SocketSession for the connection, the utilities object for formatted reads and
 * writes, and ComponentLog for traffic logging. utils_ stays null until final_construct runs, and
 * logging and formatted I/O dereference it. Calls that move data first require a connected session
 * and then take the recursive lock_, which a formatted write may enter again through this object.
 * Failures are published with report or report_inner under the Op whose help context applies, and
 * GPIB bus operations fail with E_NOTIMPL and a message.
 */
#include "qor_io_socket.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "com/quoted_text.h"
#include "connect_string.h"
#include "error_report.h"
#include "io/io_ids.h"
#include "iosocket/qor_io_socket_ids.h"
#include "ioutils/raw_bytes.h"
#include "ioutils/read_object.h"
#include "ioutils/utils_object.h"
#include "ioutils/write_object.h"
#include "qor_io_socket_init.h"

namespace iosocket {
namespace {

// Text of every failure from require_session, under whichever Op the caller passes.
constexpr char kMustConnect[] = "Must connect to a device before attempting I/O.";
constexpr char kNotImplemented[] = "Not Implemented";
constexpr char kNegativeLength[] = "Negative Length is invalid.";
// Ends the fixed trigger command, independent of write_terminator_.
constexpr std::uint8_t kLineFeed = '\n';

// Counts live objects. final_construct increments it and puts the new count in the instance name,
// and the destructor decrements it. With two objects alive, a third is named "... 3".
std::atomic<int> g_live_components{0};

// Every GPIB bus operation ends here under Op::GpibOnly. Its output arguments are left unwritten.
com::HRESULT not_on_a_socket(std::string_view what) {
  return report(Op::GpibOnly, com::E_NOTIMPL,
                fmt::format("{} belongs to the GPIB bus; a TCPIP socket session has no such operation.", what));
}

// A setting of the GPIB bus that a socket lacks: the value it reads back is accepted (so
// that saved properties load again), any other is refused.
com::HRESULT gpib_setting(std::string_view name, std::int32_t value, std::int32_t fixed) {
  // PrimaryAddress -1 or T1Delay 1, the values the getters report, return S_OK. Something like
  // PrimaryAddress 5 is refused.
  if (value == fixed) return com::S_OK;
  return report(Op::GpibOnly, com::E_NOTIMPL,
                fmt::format("{} is a setting of the GPIB bus; a TCPIP socket session keeps it at {}.", name, fixed));
}

}  // namespace

QorIOSocket::QorIOSocket() = default;

QorIOSocket::~QorIOSocket() {
  // Detaches first, because the initializer can outlive this object through pointers handed out by
  // get_Initializer. Without this it would keep pointing at freed memory.
  if (init_) init_->attach(nullptr);
  init_.reset();
  --g_live_components;
  session_.close();
  utils_.reset();
}

com::HRESULT QorIOSocket::final_construct() {
  // Increments before formatting, so the first object is numbered 1.
  instance_name_ = fmt::format("SCPI Socket I/O Server {}", ++g_live_components);
  init_ = com::make<QorIOSocketInit>();
  // Lets the initializer reach this object. The destructor undoes this with attach(nullptr).
  init_->attach(this);
  utils_ = com::make<ioutils::UtilsObject>();
  return com::S_OK;
}

template <class T>
com::HRESULT QorIOSocket::answer(T* out, T value) {
  // Null out gives E_POINTER without publishing error information. value is moved in, so strings
  // are not copied twice.
  if (!out) return com::E_POINTER;
  *out = std::move(value);
  return com::S_OK;
}

com::HRESULT QorIOSocket::require_session(Op op) const {
  // Publishes under the caller's op, so the help context matches the operation that was attempted.
  return session_.connected() ? com::S_OK : report(op, com::IO_E_FAILED, kMustConnect);
}

void QorIOSocket::log(io::LogDirection direction, std::span<const std::uint8_t> bytes) {
  // Needs utils_, so it is valid only after final_construct.
  log_.record(*utils_, direction, bytes);
}

com::HRESULT QorIOSocket::InterfaceSupportsErrorInfo(const com::Guid& iid) {
  // S_OK for the three IIO interfaces, S_FALSE for any other, IInitialize included.
  return iid == io::IID_IIO || iid == io::IID_IIOControl || iid == io::IID_IIOGpib ? com::S_OK : com::S_FALSE;
}

// --- session -------------------------------------------------------------------------

void QorIOSocket::close_session() {
  // Closes the log before the session it records.
  log_.close(*utils_);
  session_.close();
}

// Parsing comes first, so a bad string leaves any current connection open. Once parsing succeeds
// the old session is closed, and a failed open leaves none at all.
com::HRESULT QorIOSocket::connect_to(const std::string& connect) {
  std::string why;
  auto address = parse_connect_string(connect, &why);
  if (!address)
    return report(Op::Connect, com::IO_E_FAILED, fmt::format("Bad Connect String {}: {}.", com::QuotedText(connect), why));
  close_session();
  if (com::HRESULT hr = session_.open(*address, connect); com::failed(hr)) return report_inner(Op::Connect, hr);
  // The parsed board is 0 to 99, so the cast to int16 cannot lose digits. board_ changes only on a
  // successful open.
  board_ = static_cast<std::int16_t>(address->board);
  // Reopens logging for the new connection, only if logging is switched on.
  log_.open_if_wanted(*utils_, this, instance_name_);
  return com::S_OK;
}

com::HRESULT QorIOSocket::Connect(const com::Variant& connect) {
  // deref unwraps a by-reference variant, so both value and reference arguments take the same
  // path.
  const com::Variant& value = connect.deref();
  if (value.is_empty() || value.is_missing()) {
    // Without a name: the address of the last connection, as the GPIB component builds
    // one from its address properties.
    if (session_.connection_name() == SocketSession::kNotConnected)
      return report(Op::Connect, com::IO_E_FAILED,
                    "Must connect once with a connect string (TCPIP[board]::host::port::SOCKET) before connecting "
                    "without a name.");
    // Reconnects using the name the session kept from its last open.
    return connect_to(std::string(session_.connection_name()));
  }
  auto text = value.to_text();
  // Non-text variants are refused here, before parsing, with their own message.
  if (!text) return report(Op::Connect, com::IO_E_FAILED, "The connect string must be a text.");
  return connect_to(*text);
}

com::HRESULT QorIOSocket::CanConnect(const std::string& connect, com::VariantBool* ok) {
  // A bad string gives false with S_OK, not an error. probe runs only on an address that parsed.
  auto address = parse_connect_string(connect, nullptr);
  return answer(ok, com::to_variant_bool(address && session_.probe(*address)));
}

com::HRESULT QorIOSocket::Clear() {
  // Checked before locking, so an unconnected call fails without waiting on other threads.
  if (com::HRESULT hr = require_session(Op::Clear); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  session_.discard_input();
  return com::S_OK;
}

com::HRESULT QorIOSocket::FindResources(const std::string&, std::int32_t* count, com::Variant* names) {
  // names is required but not written. *count is the only result.
  if (!count || !names) return com::E_POINTER;
  // Instruments on a network do not answer a search over this component: nothing found.
  *count = 0;
  return com::S_OK;
}

// --- identity and plain properties ------------------------------------------------------

com::HRESULT QorIOSocket::get_Vendor(std::string* v) { return answer(v, std::string("Corvane Technologies")); }
// The identity getters return fixed strings and need no connection.
com::HRESULT QorIOSocket::get_Description(std::string* v) {
  return answer(v, std::string("Corvane Technologies SCPI Socket I/O Automation Server"));
}
com::HRESULT QorIOSocket::get_Version(std::string* v) { return answer(v, std::string("1, 0, 0, 0")); }
com::HRESULT QorIOSocket::get_ProgID(std::string* v) { return answer(v, std::string(kProgIDVersioned)); }
com::HRESULT QorIOSocket::get_InterfaceType(std::string* v) { return answer(v, std::string("TCPIP")); }
// Reports the session's name, including its not-connected value before any connection.
com::HRESULT QorIOSocket::get_ConnectionName(std::string* v) { return answer(v, session_.connection_name()); }
com::HRESULT QorIOSocket::get_LogInterface(com::VariantBool* v) { return answer(v, log_.flag()); }
com::HRESULT QorIOSocket::get_InstanceName(std::string* v) { return answer(v, instance_name_); }
com::HRESULT QorIOSocket::get_BufferSize(std::int32_t* v) { return answer(v, buffer_size_); }
com::HRESULT QorIOSocket::get_ReadTerminator(std::int16_t* v) { return answer(v, session_.read_terminator()); }
com::HRESULT QorIOSocket::get_Timeout(std::int32_t* v) { return answer(v, session_.timeout()); }
com::HRESULT QorIOSocket::get_WriteTerminator(std::int16_t* v) { return answer(v, write_terminator_); }
// Always false; put_AutoCheckErrors accepts only false.
com::HRESULT QorIOSocket::get_AutoCheckErrors(com::VariantBool* v) { return answer(v, com::VARIANT_FALSE); }
// Reads back 1, the one value put_T1Delay accepts.
com::HRESULT QorIOSocket::get_T1Delay(std::int32_t* v) { return answer(v, std::int32_t{1}); }
// Starts at -1 and becomes the parsed board on each successful connection.
com::HRESULT QorIOSocket::get_BoardNumber(std::int16_t* v) { return answer(v, board_); }
// -1 matches the only value put_PrimaryAddress accepts. The same holds for the secondary address
// below.
com::HRESULT QorIOSocket::get_PrimaryAddress(std::int16_t* v) { return answer(v, std::int16_t{-1}); }
com::HRESULT QorIOSocket::get_SecondaryAddress(std::int16_t* v) { return answer(v, std::int16_t{-1}); }

com::HRESULT QorIOSocket::put_InstanceName(const std::string& name) {
  instance_name_ = name;
  return com::S_OK;
}

// log_.set does the switching and reports its own failures.
com::HRESULT QorIOSocket::put_LogInterface(com::VariantBool on) { return log_.set(on, *utils_, this, instance_name_); }

com::HRESULT QorIOSocket::put_BufferSize(std::int32_t bytes) {
  // 0, 1 and negative sizes are refused. 2 and up are stored for get_BufferSize.
  if (bytes < 2) return report(Op::Property, com::IO_E_FAILED, "BufferSize must be at least 2.");
  buffer_size_ = bytes;
  return com::S_OK;
}

com::HRESULT QorIOSocket::put_ReadTerminator(std::int16_t terminator) {
  // 10 (line feed) and -1 (none) are accepted; 256 or -2 are refused.
  if (terminator < -1 || terminator > 0xFF)
    return report(Op::Property, com::IO_E_FAILED, "ReadTerminator must be a byte value (0 to 255), or -1 for none.");
  session_.set_read_terminator(terminator);
  return com::S_OK;
}

com::HRESULT QorIOSocket::put_Timeout(std::int32_t ms) {
  // 0 means no limit, so only negatives are refused.
  if (ms < 0) return report(Op::Property, com::IO_E_FAILED, "Timeout must be 0 (no limit) or more milliseconds.");
  session_.set_timeout(ms);
  return com::S_OK;
}

com::HRESULT QorIOSocket::put_WriteTerminator(std::int16_t terminator) {
  if (terminator < -1 || terminator > 0xFF)
    return report(Op::ControlProperty, com::IO_E_FAILED, "WriteTerminator must be a byte value (0 to 255), or -1 for none.");
  write_terminator_ = terminator;
  return com::S_OK;
}

com::HRESULT QorIOSocket::put_AutoCheckErrors(com::VariantBool on) {
  // Switching the check off always succeeds. Switching it on always fails with E_NOTIMPL.
  if (!com::is_true(on)) return com::S_OK;
  return report(Op::ControlProperty, com::E_NOTIMPL,
                "The automatic error check polls the status byte serially, which a TCPIP socket session cannot do.");
}

com::HRESULT QorIOSocket::put_BoardNumber(std::int16_t board) {
  // While connected the board is fixed. The next connect_to overwrites it with the board from the
  // connect string anyway.
  if (session_.connected()) return report(Op::Property, com::IO_E_FAILED, "Must close before changing Board Number.");
  board_ = board;
  return com::S_OK;
}

com::HRESULT QorIOSocket::put_PrimaryAddress(std::int16_t address) { return gpib_setting("PrimaryAddress", address, -1); }
com::HRESULT QorIOSocket::put_SecondaryAddress(std::int16_t address) {
  return gpib_setting("SecondaryAddress", address, -1);
}
com::HRESULT QorIOSocket::put_T1Delay(std::int32_t delay) { return gpib_setting("T1Delay", delay, 1); }

com::HRESULT QorIOSocket::get_Initializer(com::Ptr<io::IInitialize>* init) {
  if (!init) return com::E_POINTER;
  if (!init_) return report(Op::Initializer, com::IO_E_FAILED, "Could not find IInitialize object.");
  *init = com::Ptr<io::IInitialize>(init_.get());
  return com::S_OK;
}

// --- data movement ----------------------------------------------------------------------

com::HRESULT QorIOSocket::send(Op op, std::span<const std::uint8_t> bytes) {
  // Shared by WriteBytes and Trigger so that writing and logging happen under one lock.
  std::lock_guard guard(lock_);
  com::HRESULT hr = session_.write(bytes);
  // Logs the bytes that were attempted, even when the write failed.
  log(io::LogDirection::Write, bytes);
  // S_OK passes through unchanged. A failure from the session is published as op's own.
  return report_inner(op, hr);
}

com::HRESULT QorIOSocket::WriteBytes(std::int32_t count, const com::Variant& data) {
  // A zero count succeeds before the session check, so it works even when not connected.
  if (count == 0) return com::S_OK;
  if (count < 0) return report(Op::NegativeLength, com::IO_E_FAILED, kNegativeLength);
  if (com::HRESULT hr = require_session(Op::WriteBytes); com::failed(hr)) return hr;
  auto message = ioutils::write_message(data, count, -1);
  if (!message) return report(Op::WriteBytes, com::IO_E_FAILED, "Data must be an array of Bytes.");
  // A message that already ends with its terminator is not followed by an empty one.
  if (write_terminator_ != -1 && (message->empty() || message->back() != write_terminator_))
    message->push_back(static_cast<std::uint8_t>(write_terminator_));
  return send(Op::WriteBytes, *message);
}

com::HRESULT QorIOSocket::ReadBytes(std::int32_t* count, com::Variant* data) {
  if (!count || !data) return com::E_POINTER;
  // Zero returns at once, leaving data untouched.
  if (*count == 0) return com::S_OK;
  if (*count < 0) return report(Op::NegativeLength, com::IO_E_FAILED, kNegativeLength);
  if (com::HRESULT hr = require_session(Op::ReadBytes); com::failed(hr)) return hr;
  // Null when *count exceeds the session's reply limit, so an oversized request fails before any
  // read.
  auto buffer = ioutils::read_target(*data, static_cast<std::size_t>(*count), SocketSession::kMaxReplyBytes);
  if (!buffer) return report(Op::ReadBytes, com::IO_E_FAILED, "Count exceeds the longest read accepted (256 MiB).");
  // The lock is taken only after the cheap checks, so a refused call never blocks.
  std::lock_guard guard(lock_);
  std::size_t got = 0;
  com::HRESULT hr = session_.read(*buffer, &got);
  // Logs only the bytes that actually arrived.
  log(io::LogDirection::Read, buffer->first(got));
  // A short read ends with a counted zero byte, as on the GPIB component.
  *count = ioutils::close_short_read(*buffer, got);
  return report_inner(Op::ReadBytes, hr);
}

com::HRESULT QorIOSocket::get_ReadObject(com::Ptr<io::IReadObject>* reply) {
  if (!reply) return com::E_POINTER;
  if (com::HRESULT hr = require_session(Op::ReadObject); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  // Reads one reply whole; its bytes are moved into the read object below.
  SocketSession::Reply read = session_.read_reply();
  // The reply is logged before the whole test, so partial replies appear in the log too.
  log(io::LogDirection::Read, *read.bytes);
  // An incomplete reply creates no object and leaves *reply untouched.
  if (!read.whole) return report_inner(Op::ReadObject, read.hr);
  auto object = com::make<ioutils::ReadObject>();
  object->adopt(std::move(read.bytes));
  *reply = object;
  // A read that failed half way still hands out what arrived.
  return report_inner(Op::ReadObject, read.hr);
}

com::HRESULT QorIOSocket::get_WriteObject(com::Ptr<io::IWrite>* writer) {
  if (!writer) return com::E_POINTER;
  // No connection is required. The writer is tied to this object through putref_IO and reaches the
  // session only when it writes.
  std::lock_guard guard(lock_);
  auto object = com::make<ioutils::WriteObject>();
  if (com::HRESULT hr = object->putref_IO(this); com::failed(hr))
    return report(Op::WriteObject, hr, "Can not create an IWrite Object.");
  *writer = object;
  return com::S_OK;
}

com::HRESULT QorIOSocket::WriteValue(const com::Variant& value) {
  if (com::HRESULT hr = require_session(Op::WriteValue); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  // Passes this object to FormattedWrite, so the write comes back into this component under the
  // same lock.
  return report_inner(Op::WriteValue, utils_->FormattedWrite(this, value));
}

com::HRESULT QorIOSocket::ReadValue(com::Variant* result, const std::string& format) {
  if (com::HRESULT hr = require_session(Op::ReadValue); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  return report_inner(Op::ReadValue, utils_->FormattedRead(this, result, format));
}

com::HRESULT QorIOSocket::QueryValue(const com::Variant& command, com::Variant* result) {
  if (com::HRESULT hr = require_session(Op::QueryValue); com::failed(hr)) return hr;
  // One lock over the whole exchange, so that no other thread's traffic comes between
  // the question and its answer.
  std::lock_guard guard(lock_);
  // A failed write skips the read, so no stale answer is consumed.
  if (com::HRESULT hr = utils_->FormattedWrite(this, command); com::failed(hr)) return report_inner(Op::QueryValue, hr);
  // The answer is read with the fixed format "K".
  return report_inner(Op::QueryValue, utils_->FormattedRead(this, result, "K"));
}

com::HRESULT QorIOSocket::Trigger() {
  if (com::HRESULT hr = require_session(Op::Trigger); com::failed(hr)) return hr;
  // The device's own trigger, as a common command: the bus's trigger message is not there.
  static constexpr std::uint8_t kTrigger[] = {'*', 'T', 'R', 'G', kLineFeed};
  // Goes straight through send rather than WriteBytes, so write_terminator_ is never added. The
  // line feed is part of the array.
  return send(Op::Trigger, kTrigger);
}

// --- the GPIB bus's operations -------------------------------------------------------------

com::HRESULT QorIOSocket::get_AttentionStatus(com::VariantBool*) { return not_on_a_socket("AttentionStatus"); }
// Each GPIB bus operation below only reports itself by name and leaves its outputs unwritten.
com::HRESULT QorIOSocket::get_RemoteStatus(com::VariantBool*) { return not_on_a_socket("RemoteStatus"); }
com::HRESULT QorIOSocket::TriggerDevices(const com::Variant&) { return not_on_a_socket("TriggerDevices"); }
com::HRESULT QorIOSocket::EnableSrqEvents(std::int32_t) { return not_on_a_socket("EnableSrqEvents"); }
com::HRESULT QorIOSocket::DisableSrqEvents(std::int32_t) { return not_on_a_socket("DisableSrqEvents"); }
com::HRESULT QorIOSocket::FlushServiceRequests() { return not_on_a_socket("FlushServiceRequests"); }
com::HRESULT QorIOSocket::BusControl(std::int32_t, std::int32_t) { return not_on_a_socket("BusControl"); }
com::HRESULT QorIOSocket::BusStatus(std::int32_t, std::int32_t*) { return not_on_a_socket("BusStatus"); }
com::HRESULT QorIOSocket::GoToLocal() { return not_on_a_socket("GoToLocal"); }
com::HRESULT QorIOSocket::LocalLockout() { return not_on_a_socket("LocalLockout"); }
com::HRESULT QorIOSocket::PassControl(std::int16_t) { return not_on_a_socket("PassControl"); }
com::HRESULT QorIOSocket::RemoteEnable() { return not_on_a_socket("RemoteEnable"); }
com::HRESULT QorIOSocket::put_RemoteEnableState(com::VariantBool) { return not_on_a_socket("RemoteEnableState"); }
com::HRESULT QorIOSocket::SendCommandBytes(const com::Variant&) { return not_on_a_socket("SendCommandBytes"); }
com::HRESULT QorIOSocket::ReadStatusByte(std::int16_t*) { return not_on_a_socket("ReadStatusByte (serial poll)"); }
com::HRESULT QorIOSocket::WaitForServiceRequest(std::int32_t, std::int16_t*) {
  return not_on_a_socket("WaitForServiceRequest");
}

// --- reserved slots ----------------------------------------------------------------------

com::HRESULT QorIOSocket::Reserved19(const com::Variant&) { return report(Op::Reserved, com::E_NOTIMPL, kNotImplemented); }
// Reserved slots report E_NOTIMPL under the reserved Op of their interface: Reserved for IIO,
// ReservedControl for IIOControl, and ReservedGpib for IIOGpib.
com::HRESULT QorIOSocket::Reserved20(const com::Variant&) { return report(Op::Reserved, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorIOSocket::Reserved40(const com::Variant&, const com::Variant&) {
  return report(Op::ReservedControl, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorIOSocket::Reserved46(const V&, const V&, const V&, const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorIOSocket::Reserved48(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorIOSocket::Reserved50(const V&, const V&, const V&, const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorIOSocket::Reserved52(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorIOSocket::Reserved55(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorIOSocket::Reserved71(const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}

}  // namespace iosocket
