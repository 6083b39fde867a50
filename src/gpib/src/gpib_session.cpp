#include "gpib_session.h"

#include <algorithm>
#include <atomic>
#include <tuple>
#include <utility>

#include "connect_string.h"
#include "ioutils/block.h"
#include "status_rule.h"
#include "timeout_steps.h"

namespace gpib {
namespace {

// Library options and codes the session uses.
enum Option : int {
  kOptPad = 0x01,
  kOptSad = 0x02,
  kOptAutoPoll = 0x07,
  kOptEosRead = 0x0c,
  kOptEosChar = 0x0f,
  kOptTiming = 0x11,
  kOptBoardIndex = 0x200,
};
constexpr int kOpenTimeoutCode = 11;  // 1 s while the descriptor is opened
constexpr char kOpenFailed[] = "Could not open instrument.";

}  // namespace

GpibSession::GpibSession(std::unique_ptr<Ni488Library> library) : library_(std::move(library)) {}

GpibSession::~GpibSession() {
  // Only the device: the board may serve other sessions of this process.
  if (connected_) library_->ibonl(ud_, 0);
}

LibraryStatus GpibSession::take_status(int returned_status) {
  LibraryStatus status = library_->status();
  status.sta = returned_status;
  std::lock_guard guard(last_lock_);
  last_ = status;
  return status;
}

LibraryStatus GpibSession::take_status() { return take_status(library_->status().sta); }

LibraryStatus GpibSession::last_status() const {
  std::lock_guard guard(last_lock_);
  return last_;
}

Outcome GpibSession::check(int returned_status) { return check_status(take_status(returned_status)); }

Outcome GpibSession::check_last() { return check_status(take_status()); }

int GpibSession::ask(int ud, int option, int fallback) {
  int value = fallback;
  const int sta = library_->ibask(ud, option, &value);
  return (sta & kStaErr) ? fallback : value;
}

Outcome GpibSession::open(std::string_view connect) {
  const ParsedConnect parsed = parse_connect_string(connect);
  switch (parsed.kind) {
    case ParsedConnect::Kind::Malformed:
      return Outcome::fail(com::IO_E_FAILED, kOpenFailed);
    case ParsedConnect::Kind::Address:
      return open_address(parsed.address.board, parsed.address.primary, parsed.address.secondary);
    case ParsedConnect::Kind::Name:
      break;
  }
  return open_name(connect);
}

Outcome GpibSession::open_address(int board, int primary, int secondary) {
  const int ud = library_->ibdev(board, std::max(primary, 0), std::max(secondary, 0), kOpenTimeoutCode, 1, 0);
  if (ud < 0 || (library_->status().sta & kStaErr)) return Outcome::fail(com::IO_E_FAILED, kOpenFailed);
  ud_ = ud;
  board_ = board;
  primary_ = std::max(primary, 0);
  secondary_ = secondary;
  board_pad_ = ask(board, kOptPad, -1);
  return Outcome::success();
}

Outcome GpibSession::open_name(std::string_view name) {
  const int ud = library_->ibfind(std::string(name).c_str());
  if (ud < 0) return Outcome::fail(com::IO_E_FAILED, kOpenFailed);
  ud_ = ud;
  board_ = ask(ud, kOptBoardIndex, -1);
  primary_ = ask(ud, kOptPad, -1);
  const int sad = ask(ud, kOptSad, 0);
  secondary_ = sad == 0 ? -1 : sad;
  board_pad_ = board_ >= 0 ? ask(board_, kOptPad, -1) : -1;
  return Outcome::success();
}

bool GpibSession::probe(std::string_view connect) {
  const auto saved = std::make_tuple(ud_, board_, primary_, secondary_, board_pad_);
  const bool opened = open(connect).ok();
  if (opened) library_->ibonl(ud_, 0);
  std::tie(ud_, board_, primary_, secondary_, board_pad_) = saved;
  return opened;
}

void GpibSession::start(std::string connection_name) {
  connection_name_ = std::move(connection_name);
  connected_ = true;
  board_ = ask(ud_, kOptBoardIndex, board_);
  primary_ = ask(ud_, kOptPad, primary_);
  // Preparing the bus is best effort: a board that refuses one of these still talks.
  // Interface clear, automatic serial polling and remote enable are settings of the board:
  // the library refuses them on a device descriptor. Without automatic polling no wait
  // ever sees a device's service request.
  library_->SendIFC(board_);
  library_->ibconfig(board_, kOptAutoPoll, 1);
  library_->ibconfig(ud_, kOptEosRead, 0);
  library_->ibsre(board_, 1);
  library_->ibeot(ud_, 1);
  library_->ibtmo(ud_, timeout_step(timeout_ms_).code);
  // Settings made before the session would otherwise be lost on the bus. The board's T1
  // delay is its own (and may serve other sessions) until a delay is asked for.
  apply_read_terminator();
  if (t1_delay_set_) library_->ibconfig(board_, kOptTiming, t1_delay_);
}

void GpibSession::close() {
  if (!connected_) return;
  library_->ibonl(ud_, 0);
  library_->ibonl(board_, 0);
  ud_ = -1;
  board_ = -1;
  connected_ = false;
}

void GpibSession::set_timeout(std::int32_t ms) {
  const TimeoutStep step = timeout_step(ms);
  timeout_ms_ = step.kept_ms;
  if (connected_) library_->ibtmo(ud_, step.code);
}

void GpibSession::set_read_terminator(std::int16_t terminator) {
  read_terminator_ = terminator;
  if (connected_) apply_read_terminator();
}

void GpibSession::apply_read_terminator() {
  if (read_terminator_ == -1) {
    library_->ibconfig(ud_, kOptEosRead, 0);
    return;
  }
  library_->ibconfig(ud_, kOptEosRead, 1);
  library_->ibconfig(ud_, kOptEosChar, read_terminator_ & 0xFF);
}

void GpibSession::set_t1_delay(std::int32_t delay) {
  t1_delay_ = delay;
  t1_delay_set_ = true;
  if (connected_) library_->ibconfig(board_, kOptTiming, delay);
}

Outcome GpibSession::write(std::span<const std::uint8_t> bytes) {
  return check(library_->ibwrt(ud_, bytes.data(), static_cast<long>(bytes.size())));
}

Outcome GpibSession::read(std::span<std::uint8_t> into, std::size_t* count, LibraryStatus* seen) {
  const LibraryStatus status = take_status(library_->ibrd(ud_, into.data(), static_cast<long>(into.size())));
  // The library's count is trusted no further than the buffer it was given.
  *count = static_cast<std::size_t>(std::clamp<long>(status.cnt, 0, static_cast<long>(into.size())));
  if (seen) *seen = status;
  return check_status(status);
}

std::shared_ptr<GpibSession::Bytes> GpibSession::reply_buffer() {
  if (reply_ && reply_.use_count() == 1) {
    // The read objects that held the last reply are gone; the fence orders their last
    // reads of it (before they let go) before the writes of this read.
    std::atomic_thread_fence(std::memory_order_acquire);
    reply_->clear();
  } else {
    reply_ = std::make_shared<Bytes>();
  }
  return reply_;
}

bool GpibSession::reserve_for_block(Bytes& reply, std::size_t chunk) const {
  const auto header = ioutils::parse_block_header(reply);
  if (!header) return reply.size() >= ioutils::kLongestBlockHeader;
  // The announced size is trusted no further than the limit. The room also takes a line
  // end after the data and the whole request of the last chunk.
  reply.reserve(std::min(header->size() + 2 + chunk, reply_limit_));
  return true;
}

GpibSession::Reply GpibSession::read_reply(std::size_t chunk) {
  std::shared_ptr<Bytes> buffer = reply_buffer();
  Bytes& reply = *buffer;
  bool sized = false;
  for (;;) {
    if (reply.size() >= reply_limit_) {
      reply_.reset();  // a reply this long is not kept for the next one
      return {Outcome::fail(com::IO_E_FAILED, "Reply exceeds the longest one accepted (256 MiB)."), std::move(buffer),
              false};
    }
    const std::size_t want = std::min(chunk, reply_limit_ - reply.size());
    const std::size_t before = reply.size();
    reply.resize(before + want);
    std::size_t got = 0;
    LibraryStatus status;
    Outcome outcome = read(std::span(reply.data() + before, want), &got, &status);
    reply.resize(before + got);
    if (!sized) sized = reserve_for_block(reply, chunk);
    // END closes the reply even when it filled the chunk: reading on would only wait
    // for the timeout.
    if (!outcome.ok() || got != want || (status.sta & kStaEnd)) return {std::move(outcome), std::move(buffer)};
  }
}

Outcome GpibSession::clear_device() { return check(library_->ibclr(ud_)); }

Outcome GpibSession::serial_poll(std::uint8_t* status_byte, LibraryStatus* seen) {
  char polled = 0;
  const LibraryStatus status = take_status(library_->ibrsp(ud_, &polled));
  *status_byte = static_cast<std::uint8_t>(polled);
  if (seen) *seen = status;
  return check_status(status);
}

}  // namespace gpib
