/*
 * Implements the component's I/O, control and GPIB interfaces over one GpibSession, which
 * final_construct creates once the bus library binds. Each method checks its pointers and
 * arguments, usually requires a connected session, and publishes a failure with report under its
 * own operation, so the error information names the right help context and interface. Data
 * movement (WriteBytes, ReadBytes, the read object and the formatted value calls) is serialized by
 * lock_. Status bits and bus control run unlocked beside it. Connect validates a connect string,
 * opens it, opens the log and starts the session. FindResources reuses the same session to open
 * boards and list their listeners, closing it after each board.
 */
#include "qor_ni488.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <fmt/format.h>

#include "bus_control.h"
#include "com/ascii.h"
#include "connect_string.h"
#include "error_report.h"
#include "gpib/qor_ni488_ids.h"
#include "io/io_ids.h"
#include "ioutils/raw_bytes.h"
#include "ioutils/read_object.h"
#include "ioutils/utils_object.h"
#include "ioutils/write_object.h"

namespace gpib {
namespace {

constexpr char kMustConnect[] = "Must connect to a device before attempting I/O.";
constexpr char kBadConnectString[] = "Bad Connect String";
constexpr char kNotImplemented[] = "Not Implemented";
constexpr char kNegativeLength[] = "Negative Length is invalid.";
// Timeout set on each board that FindResources opens for a "GPIB*" search, before its listeners
// are listed.
constexpr std::int32_t kSearchTimeoutMs = 10000;
// A "GPIB*" search tries boards 0 through 9.
constexpr int kSearchBoards = 10;
// The status byte bit that auto_check treats as an asserted event status. A byte with only other
// bits set passes.
constexpr std::uint8_t kEventStatusBit = 0x20;

// Counts the components holding a session, process-wide. Each construction takes the next number
// for its default instance name, so the first component is named "NI-488 I/O Server 1".
std::atomic<int> g_live_sessions{0};

}  // namespace

QorNI488::QorNI488() = default;

QorNI488::~QorNI488() {
  // The initializer holds an uncounted pointer back to this component, so it is told to drop that
  // pointer before anything else here is released.
  if (init_) (void)init_->SetNI488(nullptr);
  init_.reset();
  // session_ is null only when final_construct stopped before creating it, and in that case the
  // counter was never raised.
  if (session_) --g_live_sessions;
  session_.reset();  // the device goes off line and the library is unloaded
  utils_.reset();
}

com::HRESULT QorNI488::final_construct() {
  const std::string name = Ni488Library::default_name();
  std::string missing;
  // On failure, missing is filled only when the library file was found but lacks an entry point.
  // An empty missing therefore means the library could not be loaded at all.
  auto library = Ni488Library::bind(name, &missing);
  if (!library) {
    std::string text = "Could not load NI-488.2 Library.";
    // A library that is there but incomplete is cured otherwise than one that is absent.
    if (!missing.empty())
      text += fmt::format("\nThe GPIB library \"{}\" was found but lacks the entry point \"{}\".", name, missing);
    return report(Op::Create, com::E_FAIL, std::move(text));
  }
  session_ = std::make_unique<GpibSession>(std::move(library));
  // The counter is raised only after the session exists, matching the decrement in the destructor.
  instance_name_ = fmt::format("NI-488 I/O Server {}", ++g_live_sessions);
  init_ = com::make<QorNI488Init>();
  // The initializer learns which component it serves before get_Initializer can hand it out.
  if (com::HRESULT hr = init_->SetNI488(this); com::failed(hr))
    return report(Op::Create, com::E_FAIL, "Could not create IInitialize object.");
  utils_ = com::make<ioutils::UtilsObject>();
  return com::S_OK;
}

// Shared tail of the getters. A null out pointer gives E_POINTER without publishing error
// information; otherwise the value is stored and S_OK returned.
template <class T>
com::HRESULT QorNI488::answer(T* out, T value) {
  if (!out) return com::E_POINTER;
  *out = std::move(value);
  return com::S_OK;
}

// Guard used before every operation that needs a device. The failure is published under the
// calling operation with the must-connect text.
com::HRESULT QorNI488::require_session(Op op) const {
  return session_->connected() ? com::S_OK : report(op, com::IO_E_FAILED, kMustConnect);
}

// Every transfer is handed to log_ together with the utils object, including the bytes of a failed
// write and whatever part a short read delivered.
void QorNI488::log(io::LogDirection direction, std::span<const std::uint8_t> bytes) {
  log_.record(*utils_, direction, bytes);
}

// Only the three I/O interfaces publish rich error information. IInitialize gets S_FALSE, even
// though its operations have rows in the table.
com::HRESULT QorNI488::InterfaceSupportsErrorInfo(const com::Guid& iid) {
  return iid == io::IID_IIO || iid == io::IID_IIOControl || iid == io::IID_IIOGpib ? com::S_OK : com::S_FALSE;
}

// --- session -------------------------------------------------------------------------

void QorNI488::close_session() {
  // The log is closed before the device and its board go off line.
  log_.close(*utils_);
  session_->close();
}

// Builds a connect string from the address properties, adding each part only when it is set. Board
// 0, primary 5 and secondary -1 give "GPIB0::5". A negative primary stops at "GPIB0", and a
// negative board gives nothing.
std::optional<std::string> QorNI488::connect_string_from_properties() const {
  const int board = session_->board(), primary = session_->primary(), secondary = session_->secondary();
  if (board < 0) return std::nullopt;
  if (primary < 0) return fmt::format("GPIB{}", board);
  if (secondary < 0) return fmt::format("GPIB{}::{}", board, primary);
  return fmt::format("GPIB{}::{}::{}", board, primary, secondary);
}

com::HRESULT QorNI488::connect_to(const std::string& connect) {
  // Validation comes before closing, so a bad string leaves a running session untouched. Past this
  // point, a failed open leaves the component disconnected.
  if (!is_valid_connect_string(connect)) return report(Op::Connect, com::IO_E_FAILED, kBadConnectString);
  if (session_->connected()) close_session();
  // open only obtains a descriptor. The session counts as connected once start has run.
  if (Outcome opened = session_->open(connect); !opened.ok()) return report(Op::Connect, std::move(opened));
  // The log opens once the descriptor exists. start then prepares the bus and records connect as
  // the connection name.
  log_.open_if_wanted(*utils_, this, instance_name_);
  session_->start(connect);
  return com::S_OK;
}

com::HRESULT QorNI488::Connect(const com::Variant& connect) {
  // deref looks through a by-reference variant to the value it refers to.
  const com::Variant& value = connect.deref();
  // An empty or omitted argument means connecting by the address properties set beforehand.
  if (value.is_empty() || value.is_missing()) {
    auto built = connect_string_from_properties();
    if (!built)
      return report(Op::Connect, com::IO_E_FAILED,
                    "Must set Board Number and Primary Address before connecting without a name.");
    return connect_to(*built);
  }
  auto text = value.to_text();
  // A value with no text form is refused like a malformed string.
  if (!text) return report(Op::Connect, com::IO_E_FAILED, kBadConnectString);
  return connect_to(*text);
}

com::HRESULT QorNI488::CanConnect(const std::string& connect, com::VariantBool* ok) {
  // probe restores the session's address afterwards, so asking changes no property and needs no
  // session.
  return answer(ok, com::to_variant_bool(session_->probe(connect)));
}

com::HRESULT QorNI488::Clear() {
  if (com::HRESULT hr = require_session(Op::Clear); com::failed(hr)) return hr;
  // Sends a device clear to the session's descriptor, with the status rule applied.
  return report(Op::Clear, session_->clear_device());
}

// --- identity and plain properties ------------------------------------------------------

com::HRESULT QorNI488::get_Vendor(std::string* v) { return answer(v, std::string("Corvane Technologies")); }
com::HRESULT QorNI488::get_Description(std::string* v) {
  return answer(v, std::string("Corvane Technologies NI-488 I/O Automation Server"));
}
com::HRESULT QorNI488::get_Version(std::string* v) {
  return answer(v, std::string("1, 0, 39, 0 (Sat May 19 04:30:39 MDT 2001)"));
}
com::HRESULT QorNI488::get_ProgID(std::string* v) { return answer(v, std::string(gpib::kProgIDVersioned)); }
com::HRESULT QorNI488::get_InterfaceType(std::string* v) { return answer(v, std::string("GPIB")); }
com::HRESULT QorNI488::get_ConnectionName(std::string* v) { return answer(v, session_->connection_name()); }
com::HRESULT QorNI488::get_LogInterface(com::VariantBool* v) { return answer(v, log_.flag()); }
com::HRESULT QorNI488::get_InstanceName(std::string* v) { return answer(v, instance_name_); }
com::HRESULT QorNI488::get_BufferSize(std::int32_t* v) { return answer(v, buffer_size_); }
com::HRESULT QorNI488::get_ReadTerminator(std::int16_t* v) { return answer(v, session_->read_terminator()); }
com::HRESULT QorNI488::get_Timeout(std::int32_t* v) { return answer(v, session_->timeout()); }
com::HRESULT QorNI488::get_WriteTerminator(std::int16_t* v) { return answer(v, write_terminator_); }
com::HRESULT QorNI488::get_AutoCheckErrors(com::VariantBool* v) { return answer(v, auto_check_); }
com::HRESULT QorNI488::get_T1Delay(std::int32_t* v) { return answer(v, session_->t1_delay()); }
com::HRESULT QorNI488::get_BoardNumber(std::int16_t* v) { return answer(v, static_cast<std::int16_t>(session_->board())); }
com::HRESULT QorNI488::get_PrimaryAddress(std::int16_t* v) {
  return answer(v, static_cast<std::int16_t>(session_->primary()));
}
com::HRESULT QorNI488::get_SecondaryAddress(std::int16_t* v) {
  return answer(v, static_cast<std::int16_t>(session_->secondary()));
}

com::HRESULT QorNI488::put_InstanceName(const std::string& name) {
  instance_name_ = name;
  return com::S_OK;
}

// log_ opens or closes the log itself and returns its own result. The current instance name is
// passed in case a log opens now.
com::HRESULT QorNI488::put_LogInterface(com::VariantBool on) { return log_.set(on, *utils_, this, instance_name_); }

com::HRESULT QorNI488::put_BufferSize(std::int32_t bytes) {
  // A buffer of one byte would leave no room to read into: a reply would never end.
  if (bytes < 2) return report(Op::Property, com::IO_E_FAILED, "BufferSize must be at least 2.");
  buffer_size_ = bytes;
  return com::S_OK;
}

com::HRESULT QorNI488::put_ReadTerminator(std::int16_t terminator) {
  // The session keeps the terminator and passes it to the library at once when connected,
  // otherwise at start. A value of -1 turns terminated reads off.
  session_->set_read_terminator(terminator);
  return com::S_OK;
}

com::HRESULT QorNI488::put_Timeout(std::int32_t ms) {
  // The session keeps the value of the step that timeout_step chooses for ms, so get_Timeout may
  // return a different number than the one put.
  session_->set_timeout(ms);
  return com::S_OK;
}

com::HRESULT QorNI488::put_WriteTerminator(std::int16_t terminator) {
  // Kept by the component and given to write_message whenever WriteBytes builds a message.
  write_terminator_ = terminator;
  return com::S_OK;
}

com::HRESULT QorNI488::put_AutoCheckErrors(com::VariantBool on) {
  auto_check_ = on;
  return com::S_OK;
}

com::HRESULT QorNI488::put_T1Delay(std::int32_t delay) {
  // Only 1, 2 or 3 are accepted. A value out of range leaves the delay as it was.
  if (delay < 1 || delay > 3)
    return report(Op::T1Delay, com::IO_E_FAILED, "T1Delay value out of range.  Valid range is 1-3.");
  // From here on the board's timing option follows this delay, on this connection and on later
  // ones.
  session_->set_t1_delay(delay);
  return com::S_OK;
}

// Shared by the three address setters. An address can change only while closed, because the open
// descriptor was made for the old one. set is the session member that stores the value.
com::HRESULT QorNI488::put_address(Op op, void (GpibSession::*set)(int), std::int16_t value, const char* message) {
  if (session_->connected()) return report(op, com::IO_E_FAILED, message);
  ((*session_).*set)(value);
  return com::S_OK;
}

com::HRESULT QorNI488::put_BoardNumber(std::int16_t board) {
  return put_address(Op::BoardNumber, &GpibSession::set_board, board, "Must close before changing Board Number.");
}
com::HRESULT QorNI488::put_PrimaryAddress(std::int16_t address) {
  return put_address(Op::PrimaryAddress, &GpibSession::set_primary, address,
                     "Must close before changing Primary Address.");
}
com::HRESULT QorNI488::put_SecondaryAddress(std::int16_t address) {
  return put_address(Op::SecondaryAddress, &GpibSession::set_secondary, address,
                     "Must close before changing Secondary Address.");
}

com::HRESULT QorNI488::get_Initializer(com::Ptr<io::IInitialize>* init) {
  if (!init) return com::E_POINTER;
  // init_ is null only if construction stopped before the initializer was made.
  if (!init_) return report(Op::Initializer, com::IO_E_FAILED, "Could not find IInitialize object.");
  *init = com::Ptr<io::IInitialize>(init_.get());
  return com::S_OK;
}

// --- data movement ----------------------------------------------------------------------

com::HRESULT QorNI488::WriteBytes(std::int32_t count, const com::Variant& data) {
  // A zero count succeeds before any check, even without a session. A negative count is reported
  // under NegativeLength, not under WriteBytes.
  if (count == 0) return com::S_OK;
  if (count < 0) return report(Op::NegativeLength, com::IO_E_FAILED, kNegativeLength);
  if (com::HRESULT hr = require_session(Op::WriteBytes); com::failed(hr)) return hr;
  // Null when data is not a byte array. The count and the write terminator shape the message.
  auto message = ioutils::write_message(data, count, write_terminator_);
  if (!message) return report(Op::WriteBytes, com::IO_E_FAILED, "Data must be an array of Bytes.");
  // The lock is taken only once the message is ready, and it is held through logging so the log
  // keeps the order of traffic on the bus.
  std::lock_guard guard(lock_);
  Outcome written = session_->write(*message);
  // The message is logged whether or not the write succeeded; the outcome is published afterwards.
  log(io::LogDirection::Write, *message);
  return report(Op::WriteBytes, std::move(written));
}

// count goes in as the number of bytes wanted and comes back as what close_short_read returns.
com::HRESULT QorNI488::ReadBytes(std::int32_t* count, com::Variant* data) {
  if (!count || !data) return com::E_POINTER;
  if (*count == 0) return com::S_OK;
  if (*count < 0) return report(Op::NegativeLength, com::IO_E_FAILED, kNegativeLength);
  if (com::HRESULT hr = require_session(Op::ReadBytes); com::failed(hr)) return hr;
  // Prepares the caller's variant to take *count bytes. Returns null when the count passes the
  // longest reply the session accepts.
  auto buffer = ioutils::read_target(*data, static_cast<std::size_t>(*count), GpibSession::kMaxReplyBytes);
  if (!buffer) return report(Op::ReadBytes, com::IO_E_FAILED, "Count exceeds the longest read accepted (256 MiB).");
  std::lock_guard guard(lock_);
  std::size_t got = 0;
  // A single library read of at most the asked count. A device that ends early leaves got smaller.
  Outcome read = session_->read(*buffer, &got);
  log(io::LogDirection::Read, buffer->first(got));
  *count = ioutils::close_short_read(*buffer, got);
  return report(Op::ReadBytes, std::move(read));
}

com::HRESULT QorNI488::get_ReadObject(com::Ptr<io::IReadObject>* reply) {
  if (!reply) return com::E_POINTER;
  if (com::HRESULT hr = require_session(Op::ReadObject); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  // BufferSize is one more than each chunk read. With a BufferSize of 1024, the reply arrives 1023
  // bytes per library read until END, a shorter chunk or an error. put_BufferSize keeps the chunk
  // at 1 or more.
  GpibSession::Reply read = session_->read_reply(static_cast<std::size_t>(buffer_size_ - 1));
  // What arrived is logged even when the read failed or hit the limit.
  log(io::LogDirection::Read, *read.bytes);
  // A reply cut off at the limit is not handed out as a read object; only the failure is
  // published.
  if (!read.whole) return report(Op::ReadObject, std::move(read.outcome));
  auto object = com::make<ioutils::ReadObject>();
  // The object shares the session's reply buffer. The session reads into that buffer again only
  // once this object and every other holder have let go.
  object->adopt(std::move(read.bytes));
  *reply = object;
  // A read that failed half way still hands out what arrived.
  return report(Op::ReadObject, std::move(read.outcome));
}

com::HRESULT QorNI488::get_WriteObject(com::Ptr<io::IWrite>* writer) {
  if (!writer) return com::E_POINTER;
  std::lock_guard guard(lock_);
  auto object = com::make<ioutils::WriteObject>();
  // The write object is given this component as the I/O it writes through. A refusal is
  // republished with this operation's own text.
  if (com::HRESULT hr = object->putref_IO(this); com::failed(hr))
    return report(Op::WriteObject, hr, "Can not create an IWrite Object.");
  *writer = object;
  return com::S_OK;
}

// When AutoCheckErrors is on, one serial poll follows a formatted write. A failed poll is
// published as it is. A status byte with the event bit set, such as 0x60, becomes an event-status
// error, while 0x40 alone passes.
com::HRESULT QorNI488::auto_check(Op op) {
  if (!com::is_true(auto_check_)) return com::S_OK;
  std::uint8_t status_byte = 0;
  if (Outcome polled = session_->serial_poll(&status_byte); !polled.ok()) return report(op, std::move(polled));
  if (status_byte & kEventStatusBit) return report(op, com::IO_E_EVENT_STATUS, "Event Status Bit is asserted");
  return com::S_OK;
}

com::HRESULT QorNI488::WriteValue(const com::Variant& value) {
  if (com::HRESULT hr = require_session(Op::WriteValue); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  // FormattedWrite is handed this component to write to. Its failure keeps the inner description
  // but is published as WriteValue's own.
  if (com::HRESULT hr = utils_->FormattedWrite(this, value); com::failed(hr)) return report_inner(Op::WriteValue, hr);
  return auto_check(Op::WriteValue);
}

com::HRESULT QorNI488::ReadValue(com::Variant* result, const std::string& format) {
  if (com::HRESULT hr = require_session(Op::ReadValue); com::failed(hr)) return hr;
  std::lock_guard guard(lock_);
  return report_inner(Op::ReadValue, utils_->FormattedRead(this, result, format));
}

com::HRESULT QorNI488::QueryValue(const com::Variant& command, com::Variant* result) {
  if (com::HRESULT hr = require_session(Op::QueryValue); com::failed(hr)) return hr;
  // One lock over the whole exchange, so that no other thread's traffic comes between
  // the question and its answer.
  std::lock_guard guard(lock_);
  if (com::HRESULT hr = utils_->FormattedWrite(this, command); com::failed(hr)) return report_inner(Op::QueryValue, hr);
  // auto_check has already published its own failure, so the read is skipped and hr is returned
  // unchanged.
  if (com::HRESULT hr = auto_check(Op::QueryValue); com::failed(hr)) return hr;
  // The answer is always read with the "K" format; the caller chooses none.
  return report_inner(Op::QueryValue, utils_->FormattedRead(this, result, "K"));
}

// --- resource discovery ----------------------------------------------------------------

com::HRESULT QorNI488::list_board(int board) {
  // A bus control object over the session is made for this one listing, and the listeners it finds
  // go into found_.
  GpibBusControl bus(*session_);
  Outcome listed = bus.list_listeners(board, &found_);
  // The session is closed whether or not the listing worked, so the next board, or a later
  // Connect, starts from closed.
  close_session();
  return report(Op::FindResources, std::move(listed));
}

com::HRESULT QorNI488::FindResources(const std::string& expression, std::int32_t* count, com::Variant* names) {
  if (!count || !names) return com::E_POINTER;
  // Finding reuses the session, so it refuses to run over an open one.
  if (session_->connected())
    return report(Op::FindResources, com::IO_E_FAILED, "Must close the session before object can be used for Find().");
  *count = 0;
  found_.clear();
  com::HRESULT hr = com::S_OK;
  // An expression that does not start with GPIB (in any case) searches nothing and returns a count
  // of 0 with success.
  if (com::ascii::starts_with_nocase(expression, "GPIB")) {
    // The character after the prefix: "GPIB2" gives '2' and "GPIB*" gives '*'. "GPIB" alone gives
    // '\0', which falls to the expression error below.
    const char fifth = expression.size() > 4 ? expression[4] : '\0';
    if (fifth >= '0' && fifth <= '9') {
      // The whole expression is the connect string, so "GPIB2" lists board 2. A board that does
      // not open leaves hr at success and the list empty.
      if (com::succeeded(connect_to(expression))) hr = list_board(session_->board());
    } else if (fifth == '*') {
      // Boards 0 to 9 in turn. The search stops at the first board whose listing fails, keeping
      // what earlier boards found.
      for (int board = 0; board < kSearchBoards && com::succeeded(hr); ++board) {
        if (com::failed(connect_to(fmt::format("GPIB{}", board)))) continue;
        session_->set_timeout(kSearchTimeoutMs);
        hr = list_board(board);
      }
    } else {
      return report(Op::FindResources, com::IO_E_FIND_EXPRESSION,
                    "Incorrect GPIB expression, must be in form of \"GPIB[0-9][*]\".");
    }
  }
  // Boards that do not open are skipped; their failure is no failure of the search.
  if (com::succeeded(hr)) com::clear_error_info();
  if (!found_.empty()) {
    // Names go back as a string safe array only when any were found; otherwise names is left as
    // the caller passed it.
    auto list = com::SafeArray::vector(com::VarType::Bstr, static_cast<std::uint32_t>(found_.size()));
    std::ranges::copy(found_, list.span<std::string>().begin());
    *names = com::Variant(std::move(list));
    *count = static_cast<std::int32_t>(found_.size());
  }
  // found_ is emptied again, so no list outlives the call.
  found_.clear();
  return hr;
}

// --- bus control ------------------------------------------------------------------------

com::HRESULT QorNI488::get_AttentionStatus(com::VariantBool* atn) {
  if (com::HRESULT hr = require_session(Op::AttentionStatus); com::failed(hr)) return hr;
  // The bit comes from the status of the session's last library call, which may have been made on
  // another thread. No bus call is made here.
  return answer(atn, com::to_variant_bool(session_->last_status().sta & kStaAtn));
}

com::HRESULT QorNI488::get_RemoteStatus(com::VariantBool* remote) {
  if (com::HRESULT hr = require_session(Op::RemoteStatus); com::failed(hr)) return hr;
  return answer(remote, com::to_variant_bool(session_->last_status().sta & kStaRem));
}

com::HRESULT QorNI488::TriggerDevices(const com::Variant& addresses) {
  if (com::HRESULT hr = require_session(Op::TriggerDevices); com::failed(hr)) return hr;
  return report(Op::TriggerDevices, GpibBusControl(*session_).trigger_devices(addresses));
}

com::HRESULT QorNI488::EnableSrqEvents(std::int32_t mask) {
  // Bit value 1 is the only mechanism accepted. A mask of 1 is added to srq_mask_; a mask holding
  // bit value 2, such as 3, is refused; a mask with neither bit, such as 4, is invalid.
  if (!(mask & 3)) return report(Op::EnableSrqEvents, com::IO_E_FAILED, "Invalid SRQ Event Mechanism");
  if (mask & 2)
    return report(Op::EnableSrqEvents, com::IO_E_FAILED,
                  "This NI-488-based GPIB Server does not currently support the asynchronous event Mechanism for "
                  "SRQ's.");
  srq_mask_ |= mask;
  return com::S_OK;
}

com::HRESULT QorNI488::DisableSrqEvents(std::int32_t mask) {
  if (!(mask & 3)) return report(Op::DisableSrqEvents, com::IO_E_FAILED, "Invalid SRQ Event Mechanism");
  if (mask & 2)
    return report(Op::DisableSrqEvents, com::IO_E_FAILED, "Currently IO_Event_Fired Mechanism not supported for SRQ's.");
  // Only the bits given are removed; the other bits of srq_mask_ stay.
  srq_mask_ &= ~mask;
  return com::S_OK;
}

com::HRESULT QorNI488::FlushServiceRequests() {
  if (com::HRESULT hr = require_session(Op::FlushServiceRequests); com::failed(hr)) return hr;
  return report(Op::FlushServiceRequests, GpibBusControl(*session_).flush_service_requests());
}

com::HRESULT QorNI488::BusControl(std::int32_t request, std::int32_t value) {
  // No connected session is checked here. The request and value go to GpibBusControl as given.
  return report(Op::BusControl, GpibBusControl(*session_).bus_control(request, value));
}

com::HRESULT QorNI488::BusStatus(std::int32_t request, std::int32_t* value) {
  if (!value) return com::E_POINTER;
  if (com::HRESULT hr = require_session(Op::BusStatus); com::failed(hr)) return hr;
  return report(Op::BusStatus, GpibBusControl(*session_).bus_status(request, value));
}

com::HRESULT QorNI488::GoToLocal() {
  if (com::HRESULT hr = require_session(Op::GoToLocal); com::failed(hr)) return hr;
  return report(Op::GoToLocal, GpibBusControl(*session_).go_to_local());
}

com::HRESULT QorNI488::LocalLockout() {
  if (com::HRESULT hr = require_session(Op::LocalLockout); com::failed(hr)) return hr;
  return report(Op::LocalLockout, GpibBusControl(*session_).local_lockout());
}

com::HRESULT QorNI488::PassControl(std::int16_t address) {
  if (com::HRESULT hr = require_session(Op::PassControl); com::failed(hr)) return hr;
  return report(Op::PassControl, GpibBusControl(*session_).pass_control(address));
}

com::HRESULT QorNI488::RemoteEnable() {
  if (com::HRESULT hr = require_session(Op::RemoteEnable); com::failed(hr)) return hr;
  return report(Op::RemoteEnable, GpibBusControl(*session_).remote_enable(true));
}

com::HRESULT QorNI488::put_RemoteEnableState(com::VariantBool on) {
  // Setting the remote enable state is published under the RemoteStatus operation and its help
  // context.
  if (com::HRESULT hr = require_session(Op::RemoteStatus); com::failed(hr)) return hr;
  return report(Op::RemoteStatus, GpibBusControl(*session_).remote_enable(com::is_true(on)));
}

com::HRESULT QorNI488::SendCommandBytes(const com::Variant& bytes) {
  if (com::HRESULT hr = require_session(Op::SendCommandBytes); com::failed(hr)) return hr;
  return report(Op::SendCommandBytes, GpibBusControl(*session_).send_command_bytes(bytes));
}

com::HRESULT QorNI488::ReadStatusByte(std::int16_t* status) {
  if (!status) return com::E_POINTER;
  if (com::HRESULT hr = require_session(Op::ReadStatusByte); com::failed(hr)) return hr;
  std::uint8_t polled = 0;
  // polled starts at 0 and is handed back even when the poll fails.
  Outcome outcome = session_->serial_poll(&polled);
  *status = polled;
  return report(Op::ReadStatusByte, std::move(outcome));
}

com::HRESULT QorNI488::Trigger() {
  if (com::HRESULT hr = require_session(Op::Trigger); com::failed(hr)) return hr;
  return report(Op::Trigger, GpibBusControl(*session_).trigger());
}

com::HRESULT QorNI488::WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) {
  if (!status) return com::E_POINTER;
  if (com::HRESULT hr = require_session(Op::WaitForServiceRequest); com::failed(hr)) return hr;
  std::uint8_t polled = 0;
  // Whatever byte the wait leaves in polled goes back to the caller, also on failure; it stays 0
  // if none is given.
  Outcome outcome = GpibBusControl(*session_).wait_for_service_request(timeout_ms, &polled);
  *status = polled;
  return report(Op::WaitForServiceRequest, std::move(outcome));
}

// --- reserved slots ----------------------------------------------------------------------

com::HRESULT QorNI488::Reserved19(const com::Variant&) { return report(Op::Reserved, com::E_NOTIMPL, kNotImplemented); }
// Each reserved slot refuses with E_NOTIMPL under the reserved operation of its interface: IIO for
// Reserved19 and Reserved20, IIOControl for Reserved40, and IIOGpib for the rest.
com::HRESULT QorNI488::Reserved20(const com::Variant&) { return report(Op::Reserved, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorNI488::Reserved40(const com::Variant&, const com::Variant&) {
  return report(Op::ReservedControl, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorNI488::Reserved46(const V&, const V&, const V&, const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorNI488::Reserved48(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorNI488::Reserved50(const V&, const V&, const V&, const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}
com::HRESULT QorNI488::Reserved52(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorNI488::Reserved55(const V&) { return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented); }
com::HRESULT QorNI488::Reserved71(const V&, const V&, const V&) {
  return report(Op::ReservedGpib, com::E_NOTIMPL, kNotImplemented);
}

}  // namespace gpib
