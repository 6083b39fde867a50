// The reply helpers: line ends, fields, first line, first token and the leading number.
#include "ioutils/fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// first_line skips leading line ends and stops at the next "\r" or "\n", keeping leading spaces.
// first_token also skips leading spaces and stops at a space, so "  ON\n" gives "  ON" and "ON".
TEST(fields_test, first_line_and_first_token) {
  struct Case {
    const char* reply;
    const char* line;
    const char* token;
  };
  const Case cases[] = {
      {"EYE\n", "EYE", "EYE"},
      {"\r\n\nON 1\r\n", "ON 1", "ON"},
      {"  ON\n", "  ON", "ON"},
      {"Not Present\n", "Not Present", "Not"},
      {"", "", ""},
      {"\n\r", "", ""},
      {"a\rb", "a", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(ioutils::first_line(c.reply), c.line);
    EXPECT_EQ(ioutils::first_token(c.reply), c.token);
  }
}

TEST(fields_test, leading_number_reads_as_strtod_does) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Matches strtod: leading spaces are skipped and trailing text is ignored, overflow gives
  // infinity and underflow gives -0.0, and text with no number, including a lone "-", gives
  // nullopt.
  const Case cases[] = {
      {"+1.23E-03\n", 0.00123},
      {"  -5 V\n", -5.0},
      {"9.99999E+37", 9.99999e37},
      {"1e999", std::numeric_limits<double>::infinity()},
      {"-1e-999", -0.0},
      {".5,1", 0.5},
      {"V 5", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ioutils::leading_number(c.text), c.value);
  }
}

TEST(fields_test, split_fields_keeps_quoted_commas) {
  // Quotes are removed but their comma is kept, spaces around unquoted fields are trimmed, an
  // empty field stays, and the line end is dropped.
  EXPECT_EQ(ioutils::split_fields("\"Title, one\", x ,,3\r\n"),
            (std::vector<std::string>{"Title, one", "x", "", "3"}));
  EXPECT_TRUE(ioutils::split_fields("\n").empty());
}

}  // namespace
