/*
 * Runs one socket connection. Writes send whole messages. Reads collect received bytes in one
 * growing buffer and hand out the range [input_start_, input_end_), either as a whole reply cut by
 * ReplyScanner or as a piece sized by the caller. Each read makes its own scanner and deadline, so
 * one timeout bounds all of that read's receives. When a read fails, what arrived is still handed
 * out and stale_input_ is set, so the next write first drops what is left of that reply. A send
 * that fails or a peer that closes closes the stream, and the connected() checks then refuse I/O.
 */
#include "socket_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "reply_scanner.h"

namespace iosocket {
namespace {

// What one receive asks for when nothing tells how much is coming.
constexpr std::size_t kReceiveChunk = std::size_t{64} << 10;

// Publishes text as the error description and returns IO_E_FAILED.
com::HRESULT fail(std::string text) { return com::report_error(com::IO_E_FAILED, std::move(text)); }

}  // namespace

com::HRESULT SocketSession::open(const SocketAddress& address, const std::string& connect) {
  // The old connection and its buffered bytes are dropped before the new connect is tried, so a
  // failed open leaves the session closed.
  close();
  auto stream = net::TcpStream::connect(address.host, address.port, net::Deadline::after_ms(timeout_ms_));
  if (!stream) return stream.hr();
  stream_ = std::move(*stream);
  connection_name_ = connect;
  return com::S_OK;
}

bool SocketSession::probe(const SocketAddress& address) const {
  auto stream = net::TcpStream::connect(address.host, address.port, net::Deadline::after_ms(timeout_ms_));
  // A probe answers only yes or no, so any error a failed connect published is cleared.
  com::clear_error_info();
  return stream.ok();
}

void SocketSession::close() {
  stream_.close();
  discard_input();
  stale_input_ = false;
}

void SocketSession::discard_input() {
  input_.clear();
  input_start_ = input_end_ = 0;
  stream_.discard_arrived();
}

com::HRESULT SocketSession::write(std::span<const std::uint8_t> bytes) {
  if (!connected()) return fail("The connection is closed.");
  // std::exchange clears the flag in the same step that reads it, so the leftovers are dropped
  // only once.
  if (std::exchange(stale_input_, false)) discard_input();
  if (com::HRESULT hr = stream_.send_all(bytes, net::Deadline::after_ms(timeout_ms_)); com::failed(hr)) {
    // Part of a message may have gone out: nothing after it could be framed right.
    stream_.close();
    return hr;
  }
  return com::S_OK;
}

std::span<const std::uint8_t> SocketSession::pending() const {
  return std::span<const std::uint8_t>(input_).subspan(input_start_, input_end_ - input_start_);
}

void SocketSession::consume(std::size_t count) {
  input_start_ += count;
  // When everything is taken, both indices go back to 0, so the next fill starts at the front
  // without moving any bytes.
  if (input_start_ == input_end_) input_start_ = input_end_ = 0;
}

com::HRESULT SocketSession::fill(std::size_t room, const net::Deadline& deadline) {
  // Pending bytes are moved to the front, so room is always counted from input_end_ and the data
  // never drifts toward the end of the storage.
  if (input_start_ > 0) {
    std::copy(input_.begin() + static_cast<std::ptrdiff_t>(input_start_),
              input_.begin() + static_cast<std::ptrdiff_t>(input_end_), input_.begin());
    input_end_ -= input_start_;
    input_start_ = 0;
  }
  const std::size_t before = input_end_;
  // The storage only grows: bytes past input_end_ are room, cleared once when made.
  if (input_.size() < before + room) input_.resize(before + room);
  auto received = stream_.receive(std::span(input_).subspan(before, room), deadline);
  if (!received) return received.hr();
  input_end_ += *received;
  // A receive of zero bytes means the peer closed. The stream is closed, and the message says
  // whether any part of the reply had arrived.
  if (*received > 0) return com::S_OK;
  const std::string peer = stream_.peer();
  stream_.close();
  return fail(before == 0 ? fmt::format("The instrument at {} closed the connection before replying.", peer)
                          : fmt::format("The instrument at {} closed the connection after {} bytes of a reply.", peer, before));
}

void SocketSession::take_into(std::span<std::uint8_t> into, std::size_t length, std::size_t* count) {
  // A zero length skips the copy, so nothing is read through the data pointer of an empty span.
  if (length > 0) std::memcpy(into.data(), pending().data(), length);
  consume(length);
  *count = length;
}

SocketSession::Reply SocketSession::take_reply(std::size_t length) {
  std::shared_ptr<Bytes> reply;
  if (input_start_ == 0 && length == input_end_) {
    // The usual case: the input holds exactly the reply, whose storage is handed out.
    input_.resize(length);
    // After resize trims the spare room, the storage moves into the reply. input_ restarts empty,
    // so the next fill allocates new storage.
    reply = std::make_shared<Bytes>(std::move(input_));
    input_ = Bytes();
    input_end_ = 0;
    return {com::S_OK, std::move(reply)};
  }
  auto from = input_.begin() + static_cast<std::ptrdiff_t>(input_start_);
  // Otherwise the reply is copied out, and any bytes after it stay pending for the next read.
  reply = std::make_shared<Bytes>(from, from + static_cast<std::ptrdiff_t>(length));
  consume(length);
  return {com::S_OK, std::move(reply)};
}

SocketSession::Reply SocketSession::failed_reply(com::HRESULT hr, bool whole) {
  auto arrived = pending();
  // whole is false only for a reply cut off at the limit; a timeout or a closed peer passes true.
  Reply reply{hr, std::make_shared<Bytes>(arrived.begin(), arrived.end()), whole};
  consume(arrived.size());
  stale_input_ = true;
  return reply;
}

SocketSession::Reply SocketSession::read_reply() {
  if (!connected()) return {fail("The connection is closed."), std::make_shared<Bytes>()};
  const auto deadline = net::Deadline::after_ms(timeout_ms_);
  // The new scanner starts at the first pending byte, which is the reply's first byte because
  // earlier replies were already consumed.
  ReplyScanner scanner(read_terminator_);
  for (;;) {
    const std::size_t have = pending().size();
    if (auto end = scanner.scan(pending())) return take_reply(*end);
    if (have >= reply_limit_)
      return failed_reply(fail(fmt::format("Reply exceeds the longest one accepted ({} MiB).", reply_limit_ >> 20)), false);
    // A block whose header has arrived gets its room at once: it is received in long
    // reads and never moved while it grows.
    std::size_t room = kReceiveChunk;
    // Example: with have = 100 and a header "#71000000", block_end() is 9 + 1000000 = 1000009.
    // Room is then max(65536, 1000010 − 100) = 999910, enough for the rest of the block plus one
    // byte for the terminator.
    if (auto block_end = scanner.block_end()) room = std::max(room, *block_end + 1 - have);
    // Room is capped so the pending bytes never grow past reply_limit_.
    room = std::min(room, reply_limit_ - have);
    com::HRESULT hr = fill(room, deadline);
    if (com::succeeded(hr)) continue;
    // A timeout is reported again with how many bytes arrived and, inside a block, where the block
    // ends. Other failures keep the description that fill published.
    if (hr == com::IO_E_TIMEOUT) {
      std::string text = fmt::format("Timeout occurred: the reply from {} was not complete within {} ms ({} bytes arrived",
                                     stream_.peer(), timeout_ms_, pending().size());
      if (auto block_end = scanner.block_end())
        text += fmt::format("; its definite-length block ends at byte {}", *block_end);
      hr = com::report_error(com::IO_E_TIMEOUT, text + ").");
    }
    return failed_reply(hr, true);
  }
}

com::HRESULT SocketSession::read(std::span<std::uint8_t> into, std::size_t* count) {
  *count = 0;
  if (!connected()) return fail("The connection is closed.");
  const auto deadline = net::Deadline::after_ms(timeout_ms_);
  ReplyScanner scanner(read_terminator_);
  for (;;) {
    // The scanner's end caps the copy, so one read never takes bytes that belong to the next
    // reply.
    auto end = scanner.scan(pending());
    const std::size_t have = end ? *end : pending().size();
    if (end || have >= into.size()) {
      // When the caller's buffer fills before the end arrives, it takes into.size() bytes and the
      // rest stays pending for the next read.
      take_into(into, std::min(have, into.size()), count);
      return com::S_OK;
    }
    // Each receive asks for one fixed chunk. The loop stops once the reply's end or into.size()
    // bytes have arrived.
    if (com::HRESULT hr = fill(kReceiveChunk, deadline); com::failed(hr)) {
      // On failure, whatever arrived is still copied and counted, and stale_input_ makes the next
      // write drop the rest.
      take_into(into, std::min(pending().size(), into.size()), count);
      stale_input_ = true;
      return hr;
    }
  }
}

}  // namespace iosocket
