// The network front: the configured instruments on loopback ports, with the bus's model,
// faults and trace, driven by a plain TCP client as a LAN instrument's user would.
#include <gpibsim/config.h>
#include <gpibsim/network_front.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace gpibsim::test {
namespace {

using Clock = std::chrono::steady_clock;

// One board with two devices: pad 7 answers *OPT? only after a 200 ms delay fault, and pad 9 names
// a model and has a no_listener fault on *IDN?.
constexpr char kConfig[] = R"({"boards":[{"board":0,"pad":0,"devices":[
    {"pad":7,"serial":"NET7","faults":[{"match":"*OPT?","kind":"delay","ms":200}]},
    {"pad":9,"model":"47310A","faults":[{"match":"*IDN?","kind":"no_listener"}]}]}]})";

// A client connection to a served port.
class Client {
 public:
  // A failed socket or connect does not fail the test here; it only leaves connected() false, so
  // each test asserts it before sending.
  explicit Client(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // When socket() failed, fd_ is -1 and close only returns an error.
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test
  // process; a short send fails the assertion, which returns from send only.
  void send(const std::string& text) { ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size())); }
  // Whatever arrives until `lines` line feeds have come or `ms` have passed.
  std::string receive(int lines, int ms) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Line feeds are counted over everything received so far, so one chunk may bring more lines
    // than asked and all of it is kept.
    while (std::count(text.begin(), text.end(), '\n') < lines && Clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms poll keeps the deadline checked; a timeout or interrupted poll just loops again.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero means the peer closed and a negative count an error: either ends the wait with what
      // has arrived.
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class network_front_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name keeps concurrent test runs from sharing one trace file.
    trace_ = std::filesystem::temp_directory_path() / ("gpibsim-front-" + std::to_string(std::random_device{}()) + ".jsonl");
    auto config = parse_config(kConfig);
    ASSERT_TRUE(config.ok()) << config.error;
    std::string error;
    // The port argument is 0 here; the tests read the ports actually served from instruments().
    front_ = NetworkFront::start(config.config, trace_.string(), "127.0.0.1", 0, &error);
    ASSERT_TRUE(front_) << error;
  }
  void TearDown() override {
    // The front is destroyed before its trace file is removed, so nothing is still writing to it.
    front_.reset();
    std::filesystem::remove(trace_);
  }
  std::filesystem::path trace_;
  std::unique_ptr<NetworkFront> front_;
};

TEST_F(network_front_test, serves_each_instrument_on_its_own_port_with_its_faults) {
  const auto& served = front_->instruments();
  ASSERT_EQ(served.size(), 2u);
  EXPECT_EQ(served[0].device, "GPIB0::7");
  EXPECT_EQ(served[1].device, "GPIB0::9");
  EXPECT_EQ(served[1].model, "47310A");
  EXPECT_NE(served[0].port, served[1].port);

  Client scope(served[0].port);
  ASSERT_TRUE(scope.connected());
  // Queries sent together are answered in order; the delayed one comes late.
  const auto start = Clock::now();
  scope.send("*IDN?\n*OPT?\n");
  // Both replies must come in the order sent, even though the second is the delayed one.
  EXPECT_EQ(scope.receive(2, 5000), "Corvane Technologies,47310B,NET7,A.04.00\n0\n");
  // At least the fault's 200 ms must have passed before the second reply arrived.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));

  // A device that does not listen ignores the message: no reply at all.
  Client other(served[1].port);
  ASSERT_TRUE(other.connected());
  other.send("*IDN?\n");
  // 300 ms of silence is taken as no reply to the ignored *IDN?.
  EXPECT_EQ(other.receive(1, 300), "");
  other.send("*OPT?\n");
  // The same connection still answers a message the fault does not match.
  EXPECT_EQ(other.receive(1, 5000), "0\n");

  std::ifstream trace(trace_);
  std::string first;
  // The first trace line records pad 7's first incoming message.
  ASSERT_TRUE(std::getline(trace, first));
  EXPECT_EQ(first, R"({"data":"*IDN?","device":"GPIB0::7","dir":"in"})");
}

TEST_F(network_front_test, a_port_in_use_is_refused_with_its_number) {
  auto config = parse_config(kConfig);
  std::string error;
  // A second front asks for the port the first front still holds for pad 7, with an empty trace
  // path.
  auto second = NetworkFront::start(config.config, "", "127.0.0.1", front_->instruments()[0].port, &error);
  EXPECT_FALSE(second);
  // The error must name the port and carry the system's text for the bind failure.
  EXPECT_NE(error.find("port " + std::to_string(front_->instruments()[0].port)), std::string::npos) << error;
  EXPECT_NE(error.find("Address already in use"), std::string::npos) << error;
}

}  // namespace
}  // namespace gpibsim::test
