/*
 * Checks parse_connect_string in two ways. For accepted socket resource forms, it reads back the
 * board, host and port. For malformed forms, the parse must fail and write a reason containing the
 * expected phrase into its out string. Bracketed IPv6 hosts come back without their brackets, and
 * the prefix and class match in any letter case.
 */
#include "connect_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using iosocket::parse_connect_string;

TEST(connect_string_test, accepts_the_visa_socket_forms) {
  struct Case {
    const char* text;
    int board;
    const char* host;
    std::uint16_t port;
  };
  // These cases cover a board number other than 0, port 1 at the bottom of the range, port 65535
  // at the top, and bracketed IPv6 literals, one of them with a zone suffix.
  const Case cases[] = {
      {"TCPIP0::127.0.0.1::5025::SOCKET", 0, "127.0.0.1", 5025},
      {"tcpip::localhost::5025::socket", 0, "localhost", 5025},
      {"TCPIP3::scope-7.lab.example::1::Socket", 3, "scope-7.lab.example", 1},
      {"TCPIP0::[::1]::65535::SOCKET", 0, "::1", 65535},
      {"TCPIP0::[fe80::1%eth0]::5025::SOCKET", 0, "fe80::1%eth0", 5025},
  };
  for (const Case& c : cases) {
    std::string why;
    auto parsed = parse_connect_string(c.text, &why);
    // ASSERT stops at a case that fails to parse, because the field checks below would otherwise
    // read an empty result.
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << why;
    EXPECT_EQ(parsed->board, c.board) << c.text;
    EXPECT_EQ(parsed->host, c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
  }
}

TEST(connect_string_test, refuses_malformed_forms_saying_why) {
  struct Case {
    const char* text;
    const char* why_contains;
  };
  // Ports are checked just outside both ends of the range, and a sign or trailing letter is
  // refused. The board must be digits and stay below 100.
  const Case cases[] = {
      {"GPIB0::7::INSTR", "does not start with TCPIP"},
      {"", "does not start with TCPIP"},
      {"TCPIP0::127.0.0.1::INSTR", "INSTR resources"},
      {"TCPIP0::127.0.0.1::5025::INSTR", "INSTR resources"},
      {"TCPIP0::127.0.0.1::SOCKET", "port must be a number"},
      {"TCPIP0::127.0.0.1", "port is missing"},
      {"TCPIP0::::5025::SOCKET", "host is missing"},
      {"TCPIP0::127.0.0.1::0::SOCKET", "port must be a number from 1 to 65535"},
      {"TCPIP0::127.0.0.1::65536::SOCKET", "port must be a number from 1 to 65535"},
      {"TCPIP0::127.0.0.1::+5025::SOCKET", "port must be a number"},
      {"TCPIP0::127.0.0.1::50x::SOCKET", "port must be a number"},
      {"TCPIP0::127.0.0.1::5025", "class must be SOCKET"},
      {"TCPIP0::127.0.0.1::5025::SOCKET::extra", "class must be SOCKET"},
      {"TCPIPx::127.0.0.1::5025::SOCKET", "board after TCPIP"},
      {"TCPIP100::127.0.0.1::5025::SOCKET", "board after TCPIP"},
      {"TCPIP0::bad host::5025::SOCKET", "host must be"},
      {"TCPIP0::host/../x::5025::SOCKET", "host must be"},
      {"TCPIP0::[::1::5025::SOCKET", "host must be"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parse_connect_string(c.text, &why).ok()) << c.text;
    // Only a phrase is matched, so the wording around it in the message may change.
    EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.text << ": " << why;
  }
  // A host longer than any name is refused, not copied on.
  std::string why;
  // The name has only plain letters, so its 300-character length alone makes it fail.
  EXPECT_FALSE(parse_connect_string("TCPIP0::" + std::string(300, 'a') + "::5025::SOCKET", &why).ok());
}

}  // namespace
