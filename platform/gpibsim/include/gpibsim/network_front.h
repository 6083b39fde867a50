// The network front of the simulated bus: every configured instrument served as an
// instrument on a LAN serves SCPI, on a raw TCP socket of its own (the first device on the
// first port, the next on the port after it, ...). The instruments are the bus's own model
// with its faults and trace: a message ends at a line feed, each reply goes back to the
// connection that asked, delayed replies come late, dropped ones never, and a device that
// does not listen ignores the message.
#pragma once

#include <gpibsim/config.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpibsim {

struct ServedInstrument {
  std::string device;  // the bus address it stands for: "GPIB0::7"
  std::string model;
  std::uint16_t port = 0;
};

class [[gnu::visibility("default")]] NetworkFront {
 public:
  // Listens on host (a name or address; "127.0.0.1" keeps it to this machine) from
  // first_port on (0: ports the system picks), and serves until the front is destroyed.
  // Null with *error set when a port cannot be had or the trace cannot be opened.
  static std::unique_ptr<NetworkFront> start(const BusConfig& config, const std::string& trace_path,
                                             const std::string& host, int first_port, std::string* error);
  // Stops listening, closes every connection and waits for them.
  ~NetworkFront();
  NetworkFront(const NetworkFront&) = delete;
  NetworkFront& operator=(const NetworkFront&) = delete;

  const std::vector<ServedInstrument>& instruments() const;

 private:
  struct Impl;
  explicit NetworkFront(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gpibsim
