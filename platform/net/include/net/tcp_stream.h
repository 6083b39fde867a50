// TcpStream: one client connection to a host and port. Every call is bounded by a
// deadline and never raises SIGPIPE; a failure publishes its description (naming the host
// and the system's own reason) on the thread and returns IO_E_FAILED, or IO_E_TIMEOUT
// when the deadline passed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "com/hresult.h"
#include "com/result.h"
#include "net/deadline.h"

namespace net {

class TcpStream {
 public:
  // Resolves host (a name, an IPv4 address or an IPv6 address) and connects to the first
  // of its addresses that accepts, all before the deadline.
  static com::Result<TcpStream> connect(const std::string& host, std::uint16_t port, Deadline deadline);

  TcpStream() = default;
  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream();

  bool is_open() const { return fd_ >= 0; }
  void close();

  // Sends every byte, waiting while the peer's window is full.
  [[nodiscard]] com::HRESULT send_all(std::span<const std::uint8_t> bytes, Deadline deadline);
  // Waits until bytes have arrived, then takes at most into.size() of them. 0: the peer
  // closed its end.
  com::Result<std::size_t> receive(std::span<std::uint8_t> into, Deadline deadline);
  // Drops what has arrived and not been read, without waiting; returns how many bytes.
  std::size_t discard_arrived();

  // "host port N", as messages name the peer.
  const std::string& peer() const { return peer_; }

 private:
  TcpStream(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  int fd_ = -1;
  std::string peer_;
};

}  // namespace net
