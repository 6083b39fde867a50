/*
 * Parses a VISA raw-socket connect string into a SocketAddress. next_field peels the text apart
 * one "::" at a time and passes the remaining text on through its reference argument. The prefix,
 * the optional board, the host, the port and the class SOCKET are checked in that order. The first
 * failure returns through bad, with a sentence for the caller.
 */
#include "connect_string.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/hresult.h"

namespace iosocket {
namespace {

constexpr std::string_view kPrefix = "TCPIP";
constexpr std::string_view kSeparator = "::";
// A host name is at most 253 characters; anything longer is no host.
constexpr std::size_t kMaxHost = 253;
constexpr int kMaxBoard = 99;

// why may be null, as CanConnect passes it. The result itself carries only IO_E_FAILED, so the
// reason lives only in the text.
com::Result<SocketAddress> bad(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return com::Result<SocketAddress>::fail(com::IO_E_FAILED);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Splits off the next field up to "::"; an IPv6 host in brackets may hold colons.
std::string_view next_field(std::string_view& rest) {
  std::size_t from = 0;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close != std::string_view::npos) from = close;
  }
  const std::size_t at = rest.find(kSeparator, from);
  std::string_view field = rest.substr(0, at);
  // For rest "[::1]::5025::SOCKET", close is 4 and "::" is found at 5, so the field is "[::1]" and
  // rest becomes "5025::SOCKET". With no separator left, the field takes everything and rest
  // becomes empty, so any later fields come out empty.
  rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + kSeparator.size());
  return field;
}

bool plain_host(std::string_view host) {
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

bool bracketed_ipv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  for (char c : host.substr(1, host.size() - 2))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%')) return false;
  return true;
}

}  // namespace

com::Result<SocketAddress> parse_connect_string(std::string_view text, std::string* why) {
  constexpr std::string_view kShape = "the form is TCPIP[board]::host::port::SOCKET";
  if (!com::ascii::starts_with_nocase(text, kPrefix)) return bad(why, fmt::format("it does not start with TCPIP; {}", kShape));
  std::string_view rest = text.substr(kPrefix.size());
  SocketAddress address;
  std::string_view board = next_field(rest);
  if (!board.empty()) {
    // The end check rejects "1x". from_chars rejects "+1", while "-1" parses and then fails the
    // range test.
    auto [end, ec] = std::from_chars(board.data(), board.data() + board.size(), address.board);
    if (ec != std::errc{} || end != board.data() + board.size() || address.board < 0 || address.board > kMaxBoard)
      return bad(why, fmt::format("the board after TCPIP must be a number from 0 to {}", kMaxBoard));
  }
  std::string_view host = next_field(rest);
  std::string_view port = next_field(rest);
  std::string_view kind = next_field(rest);
  if (host.empty()) return bad(why, fmt::format("the host is missing; {}", kShape));
  if (host.size() > kMaxHost || !(plain_host(host) || bracketed_ipv6(host)))
    return bad(why, "the host must be a host name, an IPv4 address or an IPv6 address in brackets");
  // This test runs before the port test, so both "TCPIP::h::INSTR" (port position) and
  // "TCPIP::h::hislip0::INSTR" (class position) get the INSTR message rather than a port
  // complaint.
  if (com::ascii::equals_nocase(port, "INSTR") || com::ascii::equals_nocase(kind, "INSTR"))
    return bad(why, "INSTR resources (VXI-11, HiSLIP) are not served by this component; use a raw socket port with ::SOCKET");
  if (port.empty()) return bad(why, fmt::format("the port is missing; {}", kShape));
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // port.front() is safe here because the empty case has already returned. Both "0" and "65536"
  // fail, so value always fits the uint16_t cast below.
  if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535 || !is_digit(port.front()))
    return bad(why, "the port must be a number from 1 to 65535");
  if (!com::ascii::equals_nocase(kind, "SOCKET") || !rest.empty())
    return bad(why, fmt::format("the resource class must be SOCKET at the end; {}", kShape));
  // Only a host that passed bracketed_ipv6 can start with '['. That host is at least 3 characters,
  // so "[::1]" is stored as "::1".
  address.host = host.front() == '[' ? std::string(host.substr(1, host.size() - 2)) : std::string(host);
  address.port = static_cast<std::uint16_t>(value);
  return address;
}

}  // namespace iosocket
