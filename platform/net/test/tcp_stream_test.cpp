/*
 * Checks TcpStream against a real loopback listener. The cases are a command sent and its reply
 * received, followed by the peer closing; a receive that times out at its deadline; and the code
 * and description reported for a refused port, an unknown host and a send on a closed stream.
 */
#include "net/tcp_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "com/errorinfo.h"

namespace {

// Views the string's bytes without copying them, so the string must outlive the span.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A listening socket on a free loopback port.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port = 0;
  // a is zeroed, so binding port 0 lets the system pick a free port, and getsockname reads it
  // back. A failed step is recorded by EXPECT_EQ but does not stop construction.
  Listener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
  int accept() { return ::accept(fd, nullptr, nullptr); }
};

TEST(tcp_stream_test, sends_and_receives_and_sees_the_peer_close) {
  Listener listener;
  auto stream = net::TcpStream::connect("127.0.0.1", listener.port, net::Deadline::after_ms(2000));
  ASSERT_TRUE(stream.ok()) << com::take_error_info()->description;
  // The system completes the connection into the listen queue, so connect succeeds before accept
  // is called.
  const int peer = listener.accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(stream->send_all(bytes_of("*IDN?\n"), net::Deadline::after_ms(2000)), com::S_OK);
  char got[16] = {};
  ASSERT_EQ(::recv(peer, got, sizeof got, 0), 6);
  EXPECT_EQ(std::string(got, 6), "*IDN?\n");
  ASSERT_EQ(::send(peer, "A,B\n", 4, 0), 4);
  std::uint8_t into[16];
  auto n = stream->receive(into, net::Deadline::after_ms(2000));
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(into), *n), "A,B\n");
  ::close(peer);
  // After the peer closes, receive returns 0 rather than an error or a timeout.
  n = stream->receive(into, net::Deadline::after_ms(2000));
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0u);
}

TEST(tcp_stream_test, a_silent_peer_times_out_at_the_deadline) {
  Listener listener;
  // localhost goes through the resolver, and connect tries its addresses in turn until one
  // accepts.
  auto stream = net::TcpStream::connect("localhost", listener.port, net::Deadline::after_ms(2000));
  ASSERT_TRUE(stream.ok());
  std::uint8_t into[4];
  const auto start = std::chrono::steady_clock::now();
  auto n = stream->receive(into, net::Deadline::after_ms(100));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(n.hr(), com::IO_E_TIMEOUT);
  // wait_for keeps polling until the deadline has expired, so receive cannot return before the
  // full 100 ms.
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  // The message names the deadline's timeout, not the time actually waited.
  EXPECT_NE(com::take_error_info()->description.find("within 100 ms"), std::string::npos);
}

TEST(tcp_stream_test, connect_failures_name_the_host_and_the_reason) {
  std::uint16_t closed_port = 0;
  {
    Listener listener;
    closed_port = listener.port;
  }
  auto refused = net::TcpStream::connect("127.0.0.1", closed_port, net::Deadline::after_ms(2000));
  EXPECT_EQ(refused.hr(), com::IO_E_FAILED);
  EXPECT_EQ(com::take_error_info()->description,
            "Cannot connect to \"127.0.0.1\" port " + std::to_string(closed_port) + ": Connection refused");

  // Refused by the resolver, or, where no name server answers, given up at the deadline.
  auto unknown = net::TcpStream::connect("no-such-host.invalid", 5025, net::Deadline::after_ms(5000));
  EXPECT_TRUE(unknown.hr() == com::IO_E_FAILED || unknown.hr() == com::IO_E_TIMEOUT);
  EXPECT_NE(com::take_error_info()->description.find("the host \"no-such-host.invalid\""), std::string::npos);

  // A default-constructed stream holds no socket, so send_all fails at once without waiting.
  net::TcpStream closed;
  EXPECT_EQ(closed.send_all(bytes_of("x"), net::Deadline::after_ms(10)), com::IO_E_FAILED);
}

}  // namespace
