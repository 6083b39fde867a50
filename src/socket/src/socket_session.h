// SocketSession: one connection to an instrument's SCPI socket: the address it was opened
// for, the timeout every operation is bounded by, and message I/O. Messages go out whole;
// replies are cut from the byte stream at their terminator outside definite-length blocks
// (reply_scanner.h), and bytes after a reply wait for the next read. Failures publish
// their description and return IO_E_FAILED or IO_E_TIMEOUT. Not locked: the component
// serializes data movement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "connect_string.h"
#include "net/tcp_stream.h"

namespace iosocket {

class SocketSession {
 public:
  // A reply that never ends stops here rather than exhausting memory.
  static constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;
  static constexpr std::string_view kNotConnected = "Not Connected";
  static constexpr std::int32_t kDefaultTimeoutMs = 2500;

  bool connected() const { return stream_.is_open(); }
  const std::string& connection_name() const { return connection_name_; }

  // Connects to the address of a connect string, ending an open connection first.
  [[nodiscard]] com::HRESULT open(const SocketAddress& address, const std::string& connect);
  // True when a connection to the address can be made now (it is closed again at once).
  bool probe(const SocketAddress& address) const;
  void close();

  std::int32_t timeout() const { return timeout_ms_; }
  void set_timeout(std::int32_t ms) { timeout_ms_ = ms; }
  std::int16_t read_terminator() const { return read_terminator_; }
  void set_read_terminator(std::int16_t terminator) { read_terminator_ = terminator; }

  // Sends one message as it is; what is left of a reply that failed is dropped first.
  [[nodiscard]] com::HRESULT write(std::span<const std::uint8_t> bytes);

  using Bytes = std::vector<std::uint8_t>;
  struct Reply {
    com::HRESULT hr = com::S_OK;
    // What arrived, also when the read failed.
    std::shared_ptr<const Bytes> bytes;
    // False when the reply reached the limit without ending: it is not the whole answer.
    bool whole = true;
  };
  // One whole reply, terminator included.
  Reply read_reply();
  // Up to into.size() bytes of the reply being read, stopping after its end; *count
  // receives how many arrived.
  [[nodiscard]] com::HRESULT read(std::span<std::uint8_t> into, std::size_t* count);
  // Drops every reply byte that has arrived and not been read.
  void discard_input();

  // The longest reply read_reply accepts: kMaxReplyBytes, smaller in tests.
  void set_reply_limit(std::size_t bytes) { reply_limit_ = bytes; }

 private:
  std::span<const std::uint8_t> pending() const;
  void consume(std::size_t count);
  // Receives at most room more bytes after the pending ones.
  [[nodiscard]] com::HRESULT fill(std::size_t room, const net::Deadline& deadline);
  Reply take_reply(std::size_t length);
  void take_into(std::span<std::uint8_t> into, std::size_t length, std::size_t* count);
  // What arrived of a reply that failed, handed out and dropped from the input.
  Reply failed_reply(com::HRESULT hr, bool whole);

  net::TcpStream stream_;
  std::string connection_name_{kNotConnected};
  std::int32_t timeout_ms_ = kDefaultTimeoutMs;
  std::int16_t read_terminator_ = '\n';
  // Bytes received and not yet handed out: input_[input_start_, input_end_); the rest of
  // the storage is room for the next receive.
  Bytes input_;
  std::size_t input_start_ = 0;
  std::size_t input_end_ = 0;
  // A read failed half way: the rest of that reply may still come and is dropped before
  // the next message goes out.
  bool stale_input_ = false;
  std::size_t reply_limit_ = kMaxReplyBytes;
};

}  // namespace iosocket
