/*
 * Runs a loopback server on one thread. The constructor binds a system-chosen port and starts
 * run(). run() accepts one connection at a time, reads the client's first line, sends the fixed
 * reply, and then either closes or keeps the connection. The destructor writes to an eventfd that
 * every poll also watches, which stops the thread before the descriptors are closed.
 */
#include "fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace iosocket::test {
namespace {

int listen_loopback(std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // sockaddr_in starts with port 0, so bind lets the system pick a free port, and getsockname
  // reads it back.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) return -1;
  (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// Waits for fd to be readable; false when the server stops first.
bool readable(int fd, int wake) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  // poll has no timeout. A readable wake descriptor means stop, even when fd is also ready.
  return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
}

}  // namespace

std::uint16_t closed_port() {
  std::uint16_t port = 0;
  ::close(listen_loopback(&port));
  return port;
}

FaultServer::FaultServer(std::string reply, After after) : reply_(std::move(reply)), after_(after) {
  listener_ = listen_loopback(&port_);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { run(); });
}

FaultServer::~FaultServer() {
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  thread_.join();
  ::close(listener_);
  ::close(wake_);
}

std::string FaultServer::resource() const { return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET"; }

void FaultServer::run() {
  std::vector<int> stalled;
  while (readable(listener_, wake_)) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    // The first message, up to its line feed.
    std::string message;
    char c = 0;
    // Reading one byte per recv means nothing past the line feed is taken. The loop also ends when
    // the peer closes or the server is stopping.
    while (message.find('\n') == std::string::npos && readable(connection, wake_) && ::recv(connection, &c, 1, 0) == 1)
      message.push_back(c);
    (void)!::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    if (after_ == After::close)
      ::close(connection);
    else
      stalled.push_back(connection);
  }
  // Stalled connections stay open until the server stops, so their clients see neither more data
  // nor a close.
  for (int fd : stalled) ::close(fd);
}

}  // namespace iosocket::test
