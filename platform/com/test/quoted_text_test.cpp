// Untrusted text shown in messages: nothing that steers a terminal gets through, and a long
// text is cut where a reader can see it was cut.
#include "com/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(quoted_text_test, escapes_what_a_terminal_would_obey) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"GPIB0::7::INSTR", "GPIB0::7::INSTR"},
      {"C:\\temp \"x\"", "C:\\temp \"x\""},  // printable text stays as it is
      {"GPIB0::7\x1B[31m::INSTR", "GPIB0::7\\x1B[31m::INSTR"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7F"},
      {"csi\xC2\x9B" "2J", "csi\\u009B2J"},     // the C1 control, a terminal's one-byte CSI
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 is shown
      {"\xC9(\xFF", "\\xC9(\\xFF"},                          // a garbled reply: not UTF-8
      {"\xE2\x82", "\\xE2\\x82"},                          // a cut sequence
      {"\xC0\xAF", "\\xC0\\xAF"},                          // an overlong one
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                 // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(com::EscapedText(c.text), c.escaped) << c.escaped;
}

TEST(quoted_text_test, quotes_and_shortens) {
  EXPECT_EQ(com::QuotedText("OVERLOAD"), "\"OVERLOAD\"");
  EXPECT_EQ(com::QuotedText(""), "\"\"");
  EXPECT_EQ(com::QuotedText(std::string(64, 'x')), "\"" + std::string(64, 'x') + "\"");
  EXPECT_EQ(com::QuotedText(std::string(65, 'x')), "\"" + std::string(64, 'x') + "\"...");
  // The limit counts what is shown, and an escape is never split.
  EXPECT_EQ(com::QuotedText("abc\x1B", 5), "\"abc\"...");
  EXPECT_EQ(com::QuotedText("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2), "\"\xE2\x82\xAC\xE2\x82\xAC\"...");
  EXPECT_EQ(com::EscapedText("abcdef", 3), "abc...");
}

TEST(quoted_text_test, a_reply_is_quoted_without_its_line_end) {
  EXPECT_EQ(com::QuotedReply("OVERLOAD\n"), "\"OVERLOAD\"");
  EXPECT_EQ(com::QuotedReply("OVERLOAD\r\n"), "\"OVERLOAD\"");
  EXPECT_EQ(com::QuotedReply("A\nB\n"), "\"A\\nB\"");
  EXPECT_EQ(com::QuotedReply("\n"), "\"\"");
}

}  // namespace
