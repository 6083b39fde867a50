/*
 * Checks connect-string parsing and validation and the status rule with tables of inputs. Parsing
 * reads board, primary and secondary from "::" or "," separated text, falls back to a name when no
 * address is found, and gives Malformed when a number has too many significant digits, leading
 * zeros not counting. The status cases show that the error number, not the timeout bit, picks
 * timeout or failure.
 */
#include "connect_string.h"

#include <gtest/gtest.h>

#include <string>

#include "status_rule.h"

namespace gpib {
namespace {

TEST(connect_string_test, fields_are_board_primary_and_secondary) {
  struct Case {
    std::string text;
    ParsedConnect::Kind kind;
    int board, primary, secondary;
  };
  using K = ParsedConnect::Kind;
  // "::::" and a run of commas are names yet still carry 0 in every address field, so the kind,
  // not the fields, tells a name from an address.
  const Case cases[] = {
      {"gpib0::7::instr", K::Address, 0, 7, -1},
      {"GPIB0::7::96", K::Address, 0, 7, 96},
      {"GPIB1,4,100", K::Address, 1, 4, 100},
      {"GPIB::7", K::Address, 0, 7, -1},
      {"GPIB3", K::Address, 3, -1, -1},
      {"GPIB0::7::96::INSTR", K::Address, 0, 7, 96},
      {"GPIB0::7::", K::Address, 0, 7, -1},
      {"GPIB", K::Name, -1, -1, -1},
      {"GPIBX", K::Name, -1, -1, -1},
      {"scope", K::Name, -1, -1, -1},
      {"", K::Name, -1, -1, -1},
      {"::::", K::Name, 0, 0, 0},
      {",,,,,,,,", K::Name, 0, 0, 0},
      {"GPIB0::99999999999", K::Malformed, -1, -1, -1},
      // Leading zeros are no significant digits.
      {"GPIB0000000000::7", K::Address, 0, 7, -1},
      {"GPIB0::000000000000007::0000000000096", K::Address, 0, 7, 96},
      {"GPIB0::0000000001234567890", K::Malformed, -1, -1, -1},
      {"GPIB" + std::string(100000, '9'), K::Malformed, -1, -1, -1},
      {std::string(100000, ':'), K::Name, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto parsed = parse_connect_string(c.text);
    EXPECT_EQ(parsed.kind, c.kind) << c.text.substr(0, 40);
    // A malformed string promises no address values, so only its kind is checked.
    if (c.kind == K::Malformed) continue;
    EXPECT_EQ(parsed.address.board, c.board) << c.text.substr(0, 40);
    EXPECT_EQ(parsed.address.primary, c.primary) << c.text.substr(0, 40);
    EXPECT_EQ(parsed.address.secondary, c.secondary) << c.text.substr(0, 40);
  }
}

// Validation is stricter than parsing: the empty string parses as a name but is rejected,
// two-digit boards and a minus sign fail, while a space, a plus sign or leading zeros before one
// digit pass.
TEST(connect_string_test, connect_accepts_boards_zero_to_nine_only) {
  for (const char* good : {"GPIB", "gpib0::7::instr", "GPIB9", "GPIB::7", "GPIB 3", "GPIB+1", "GPIB007",
                           "GPIB0000000000::7"})
    EXPECT_TRUE(is_valid_connect_string(good)) << good;
  for (const char* bad : {"", "GPI", "COM1", "GPIB12::3", "GPIB-1", "GPIB99999999999999999999999", "XGPIB0",
                          "GPIB0::99999999999", "GPIB0::7::1234567890"})
    EXPECT_FALSE(is_valid_connect_string(bad)) << bad;
}

TEST(status_rule_test, error_number_gives_text_and_timeout_its_own_result) {
  // Error 6 alone is no failure: without the 0x8000 bit the status counts as success.
  EXPECT_TRUE(check_status({0x0100, 6, 0}).ok());
  auto timeout = check_status({0x8000 | 0x4000, 6, 0});
  EXPECT_EQ(timeout.hr, com::IO_E_TIMEOUT);
  EXPECT_EQ(timeout.text, "Timeout occurred");
  // The error number decides, not the timeout bit: an abort without it is a timeout, and
  // another error with it is not.
  EXPECT_EQ(check_status({0x8000 | 0x0100, 6, 0}).hr, com::IO_E_TIMEOUT);
  EXPECT_EQ(check_status({0x8000 | 0x4000 | 0x0100, 2, 0}).hr, com::IO_E_FAILED);
  auto listener = check_status({0x8000, 2, 0});
  EXPECT_EQ(listener.hr, com::IO_E_FAILED);
  EXPECT_EQ(listener.text, "No Listeners on the GPIB board");
  EXPECT_EQ(error_text(0), "System Error");
  EXPECT_EQ(error_text(13), "Unknown Error");
  EXPECT_EQ(error_text(20), "Table problem");
  EXPECT_EQ(error_text(21), "Unknown Error has occurred!");
  EXPECT_EQ(error_text(-1), "Unknown Error has occurred!");
}

}  // namespace
}  // namespace gpib
