// zdx sim serve [--listen HOST:PORT] [--sim-config FILE]: the simulated instruments served
// on the network as SCPI socket instruments, one port each, until interrupted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "command.h"

namespace zdx {

struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;
};

inline constexpr std::string_view kDefaultListen = "127.0.0.1:5025";

// "HOST:PORT" ("[::1]:5025" for an IPv6 address; port 0: ports the system picks); throws
// UsageError for anything else.
ListenAddress listen_address(std::string_view text);

const Command& sim_command();

}  // namespace zdx
