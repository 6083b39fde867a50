// A misbehaving instrument on a loopback port, for the faults the simulator does not make:
// each connection gets `reply` after its first message, and then the connection is closed
// or left open without another byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace iosocket::test {

class FaultServer {
 public:
  enum class After { close, stall };
  FaultServer(std::string reply, After after);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string resource() const;

 private:
  void run();
  std::string reply_;
  After after_;
  int listener_ = -1;
  int wake_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A loopback port nobody listens on.
std::uint16_t closed_port();

}  // namespace iosocket::test
