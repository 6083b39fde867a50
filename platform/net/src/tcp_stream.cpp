/*
 * Opens and drives one client TCP connection on non-blocking sockets, so every wait goes through
 * poll or the resolver's suspend and can end at a Deadline. connect resolves the host
 * asynchronously into a heap-held Lookup, then tries the addresses in order with connect_one and
 * wraps the first socket that connects in a TcpStream. send_all and receive first try the socket
 * without waiting, and wait in wait_for only when the call would block. Each failure goes through
 * fail or timed_out, which publish the description with com::report_error and return IO_E_FAILED
 * or IO_E_TIMEOUT.
 */
#include "net/tcp_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/quoted_text.h"

namespace net {
namespace {

constexpr char kSource[] = "qor::net";

com::HRESULT fail(std::string text) { return com::report_error(com::IO_E_FAILED, std::move(text), kSource); }

// The message gives the timeout the deadline was made from, not the time actually waited. For
// example: Timeout occurred: no connection to "h" port 5025 within 2000 ms.
com::HRESULT timed_out(const Deadline& deadline, std::string_view what) {
  return com::report_error(com::IO_E_TIMEOUT,
                           fmt::format("Timeout occurred: {} within {} ms.", what, deadline.timeout_ms()), kSource);
}

// generic_category gives the system's reason text, such as Connection refused for ECONNREFUSED.
std::string system_text(int err) { return std::generic_category().message(err); }

// Waits for events on fd until the deadline; 0 when it passed, else the events seen.
com::Result<short> wait_for(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // remaining_ms gives -1 for an unlimited deadline, which poll takes as no limit. An expired
    // deadline gives 0, so poll checks only once.
    const int n = ::poll(&p, 1, deadline.remaining_ms());
    if (n > 0) return p.revents;
    if (n == 0) {
      // Only the deadline decides a timeout: if poll returns zero while time is left, the loop
      // waits again for what remains.
      if (deadline.expired()) return short{0};
      continue;  // woken a rounding step early
    }
    // A signal (EINTR) restarts the wait with the time left. Any other poll error is reported as a
    // failure, not as a timeout.
    if (errno != EINTR) return com::Result<short>::fail(fail(fmt::format("Waiting on the connection failed: {}", system_text(errno))));
  }
}

// A request of the resolver's asynchronous interface, which can be given up on at the
// deadline. Its parts live together so that a request the resolver still works on when it
// is given up can be left to it as a whole.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};

  // request points into host, service and hints, so all three must live as long as the request.
  // The Lookup lives on the heap and is never moved, which keeps those pointers valid. AF_UNSPEC
  // lets both IPv4 and IPv6 addresses come back; AI_NUMERICSERV fits because service is always
  // digits.
  Lookup(std::string h, std::uint16_t port) : host(std::move(h)), service(std::to_string(port)) {
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    request.ar_name = host.c_str();
    request.ar_service = service.c_str();
    request.ar_request = &hints;
  }
  // Frees the address list the resolver filled in; a failed lookup leaves it null.
  ~Lookup() {
    if (request.ar_result) ::freeaddrinfo(request.ar_result);
  }
};

struct AddressesDeleter {
  void operator()(Lookup* lookup) const { delete lookup; }
};
using Addresses = std::unique_ptr<Lookup, AddressesDeleter>;

// Starts the lookup without waiting. It then checks the request's status and sleeps in gai_suspend
// between checks, until the lookup completes, fails or the deadline passes.
com::Result<Addresses> resolve(const std::string& host, std::uint16_t port, const Deadline& deadline) {
  Addresses lookup(new Lookup(host, port));
  gaicb* list[] = {&lookup->request};
  if (int rc = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); rc != 0)
    return com::Result<Addresses>::fail(fail(fmt::format("Cannot look up the host {}: {}", com::QuotedText(host), ::gai_strerror(rc))));
  for (;;) {
    int rc = ::gai_error(&lookup->request);
    if (rc == 0) return lookup;
    if (rc != EAI_INPROGRESS)
      return com::Result<Addresses>::fail(
          fail(fmt::format("Cannot look up the host {}: {}", com::QuotedText(host), ::gai_strerror(rc))));
    if (deadline.expired()) {
      // A request the resolver cannot give up any more finishes on its own; its memory
      // is left to it rather than freed under it.
      if (::gai_cancel(&lookup->request) == EAI_NOTCANCELED) (void)lookup.release();
      return com::Result<Addresses>::fail(timed_out(deadline, fmt::format("no address for the host {}", com::QuotedText(host))));
    }
    const int left = deadline.remaining_ms();
    timespec wait{};
    // Each sleep is at most 50 ms, so the deadline is checked again soon. With 120 ms left the
    // slice is 50, with 30 left it is 30, and an unlimited deadline (-1) gives 50.
    const int slice = left < 0 || left > 50 ? 50 : left;
    // slice is at most 50, so the whole wait fits in tv_nsec and tv_sec stays 0.
    wait.tv_nsec = static_cast<long>(slice) * 1000000L;
    (void)::gai_suspend(list, 1, &wait);
  }
}

// Connects one address; the socket, or -1 with *err set (ETIMEDOUT when the deadline
// passed).
int connect_one(const addrinfo& address, const Deadline& deadline, int* err) {
  // The socket is non-blocking, so connect returns at once and the wait can be bounded by poll.
  // CLOEXEC keeps the socket out of programs started with exec.
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  // A non-blocking connect normally fails with EINPROGRESS. A return of 0 means it connected at
  // once, so the wait is skipped.
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      *err = errno;
      ::close(fd);
      return -1;
    }
    auto ready = wait_for(fd, POLLOUT, deadline);
    int so_error = 0;
    socklen_t len = sizeof so_error;
    // A wait that ends without the socket becoming writable is reported as ETIMEDOUT. The caller
    // checks this code together with the deadline.
    if (!ready || *ready == 0) {
      *err = ETIMEDOUT;
      ::close(fd);
      return -1;
    }
    // Writability only says the attempt has ended; SO_ERROR holds its outcome, for example
    // ECONNREFUSED for a port nobody listens on.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
    if (so_error != 0) {
      *err = so_error;
      ::close(fd);
      return -1;
    }
  }
  // Commands are short and wait for their replies: each goes out at once.
  int one = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

com::Result<TcpStream> TcpStream::connect(const std::string& host, std::uint16_t port, Deadline deadline) {
  std::string peer = fmt::format("{} port {}", com::QuotedText(host), port);
  auto addresses = resolve(host, port, deadline);
  if (!addresses) return com::Result<TcpStream>::fail(addresses.hr());
  // EADDRNOTAVAIL is reported only when the resolver returns no addresses. Otherwise err holds the
  // reason from the last address tried.
  int err = EADDRNOTAVAIL;
  for (const addrinfo* a = (*addresses)->request.ar_result; a; a = a->ai_next) {
    const int fd = connect_one(*a, deadline, &err);
    if (fd >= 0) return TcpStream(fd, std::move(peer));
    // Once the deadline has passed, any later address would time out at once, so the loop stops.
    // Any other failure moves on to the next address.
    if (err == ETIMEDOUT && deadline.expired()) break;
  }
  if (err == ETIMEDOUT && deadline.expired())
    return com::Result<TcpStream>::fail(timed_out(deadline, fmt::format("no connection to {}", peer)));
  return com::Result<TcpStream>::fail(fail(fmt::format("Cannot connect to {}: {}", peer, system_text(err))));
}

// Sets other to -1, so its destructor does not close the socket this object now owns.
TcpStream::TcpStream(TcpStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), peer_(std::move(other.peer_)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  // Without this guard, a self-move would close the very socket it is about to keep.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    peer_ = std::move(other.peer_);
  }
  return *this;
}

TcpStream::~TcpStream() { close(); }

void TcpStream::close() {
  // exchange sets fd_ to -1 before closing, so a second close, or the destructor after it, does
  // nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

com::HRESULT TcpStream::send_all(std::span<const std::uint8_t> bytes, Deadline deadline) {
  if (fd_ < 0) return fail("The connection is closed.");
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of SIGPIPE, and MSG_DONTWAIT stops any
    // single call from blocking. After a partial send, the rest is tried again at once.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return fail(fmt::format("Sending to {} failed after {} of {} bytes: {}", peer_, sent, bytes.size(), system_text(errno)));
    // Only a full send buffer leads to a wait. Every wait uses the same deadline, so it bounds the
    // whole call, not each wait.
    auto ready = wait_for(fd_, POLLOUT, deadline);
    // wait_for has already reported poll's own failure; its code is passed on unchanged.
    if (!ready) return ready.hr();
    if (*ready == 0)
      return timed_out(deadline, fmt::format("{} of {} bytes sent to {}", sent, bytes.size(), peer_));
  }
  return com::S_OK;
}

com::Result<std::size_t> TcpStream::receive(std::span<std::uint8_t> into, Deadline deadline) {
  using R = com::Result<std::size_t>;
  if (fd_ < 0) return R::fail(fail("The connection is closed."));
  for (;;) {
    // Bytes that have already arrived are taken without waiting. A return of 0 means the peer
    // closed its end.
    const ssize_t n = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return R::fail(fail(fmt::format("Receiving from {} failed: {}", peer_, system_text(errno))));
    // Waits for POLLIN only when nothing was there, then loops to read. If the peer has closed,
    // the next recv returns 0.
    auto ready = wait_for(fd_, POLLIN, deadline);
    if (!ready) return R::fail(ready.hr());
    if (*ready == 0) return R::fail(timed_out(deadline, fmt::format("nothing more arrived from {}", peer_)));
  }
}

std::size_t TcpStream::discard_arrived() {
  std::size_t dropped = 0;
  std::uint8_t scratch[4096];
  // Reads 4096-byte chunks until recv would block, reports that the peer closed (0), or fails. It
  // never waits, and a closed stream drops nothing.
  while (fd_ >= 0) {
    const ssize_t n = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
      dropped += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return dropped;
}

}  // namespace net
