// Connect strings of the socket component, in the VISA form of a raw socket resource:
// "TCPIP[board]::host::port::SOCKET". Prefix and class are taken without regard to case;
// the host is a name, an IPv4 address or an IPv6 address in brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/result.h"

namespace iosocket {

struct SocketAddress {
  int board = 0;
  std::string host;
  std::uint16_t port = 0;
};

// The address, or IO_E_FAILED with *why saying what is wrong with the text.
com::Result<SocketAddress> parse_connect_string(std::string_view text, std::string* why);

}  // namespace iosocket
