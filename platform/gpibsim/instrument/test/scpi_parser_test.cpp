/*
 * Tests how ScpiParser::parse splits a message into program units and how ScpiArguments checks
 * numbers. parse returns units carrying header flags, mnemonics, argument views and any error.
 * ScpiArguments::number either returns a double or throws ScpiError with a code.
 */
#include "scpi_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "scpi_arguments.h"

namespace gpibsim::detail {
namespace {

TEST(scpi_parser_test, splits_units_headers_and_arguments) {
  // Three units come out because the empty unit between two semicolons is dropped. Blanks around
  // arguments are trimmed. A leading colon marks a unit absolute, '?' marks a query and '*' a
  // common command.
  const auto units = ScpiParser::parse(":meas:vrms? DISP, AC , CHAN1 ;*IDN?;;  CHAN2:DISP ON");
  ASSERT_EQ(units.size(), 3u);
  EXPECT_TRUE(units[0].absolute);
  EXPECT_TRUE(units[0].query);
  ASSERT_EQ(units[0].mnemonics.size(), 2u);
  EXPECT_EQ(units[0].mnemonics[1], "vrms");
  EXPECT_EQ(units[0].arguments, (std::vector<std::string_view>{"DISP", "AC", "CHAN1"}));
  EXPECT_TRUE(units[1].common);
  EXPECT_FALSE(units[2].absolute);
  EXPECT_EQ(units[2].arguments, std::vector<std::string_view>{"ON"});
}

TEST(scpi_parser_test, blocks_and_strings_hide_separators_and_keep_trailing_blanks) {
  // The digit 1 says one length digit follows, and 7 covers 'a;b,c', the blank and the line feed,
  // so the semicolon and comma inside stay data.
  const std::string block = "#17a;b,c \n";  // seven bytes ending in a blank and a line feed
  const std::string message = ":SYST:SET " + block + ";:MTES:TITL \"x;y\"";
  const auto units = ScpiParser::parse(message);
  ASSERT_EQ(units.size(), 2u);
  ASSERT_EQ(units[0].arguments.size(), 1u);
  EXPECT_EQ(units[0].arguments[0], block);
  EXPECT_EQ(units[1].arguments[0], "\"x;y\"");
}

TEST(scpi_parser_test, malformed_units_carry_their_error) {
  struct Case {
    std::string message;
    ScpiCode error;
  };
  // The unit that failed is the last one returned, so the loop checks units.back().
  const Case cases[] = {
      {":SYST:SET #9123", ScpiCode::kInvalidBlockData},        // length digits missing
      {":SYST:SET #15abc", ScpiCode::kInvalidBlockData},       // shorter than announced
      {":MTES:TITL \"open", ScpiCode::kInvalidStringData},
      {"::CHAN1:DISP ON", ScpiCode::kSyntaxError},
      {":", ScpiCode::kSyntaxError},
      {":CHAN1:DISP ON,,OFF", ScpiCode::kSyntaxError},
      {":CH$N1:DISP ON", ScpiCode::kSyntaxError},
  };
  for (const auto& c : cases) {
    const auto units = ScpiParser::parse(c.message);
    ASSERT_FALSE(units.empty()) << c.message;
    EXPECT_EQ(units.back().error, c.error) << c.message;
  }
}

TEST(scpi_parser_test, numbers_reject_what_is_not_decimal_data) {
  const std::string_view args[] = {"1.5E-3", "+2", "NAN", "inf", "1e999", "12abc", ""};
  ScpiArguments a(args);
  EXPECT_DOUBLE_EQ(a.number(0), 1.5e-3);
  EXPECT_DOUBLE_EQ(a.number(1), 2.0);
  // Indices 2 to 6 map onto this table through i - 2; only 1e999, too large for a double, is out
  // of range rather than the wrong type.
  const ScpiCode expected[] = {ScpiCode::kDataTypeError, ScpiCode::kDataTypeError,
                               ScpiCode::kDataOutOfRange, ScpiCode::kDataTypeError,
                               ScpiCode::kDataTypeError};
  for (std::size_t i = 2; i < 7; ++i) {
    try {
      a.number(i);
      ADD_FAILURE() << args[i];
    } catch (const ScpiError& e) {
      EXPECT_EQ(e.code(), expected[i - 2]) << args[i];
    }
  }
}

}  // namespace
}  // namespace gpibsim::detail
