/*
 * Tests format_command, which fills the %d and %s placeholders of a command text from its
 * arguments, in order. On any fault it reports a FormatFault and leaves the text empty. The cases
 * pin down which placeholders are accepted and that argument text is copied verbatim. They also
 * show that surplus arguments are ignored, that the length limit counts characters rather than
 * bytes, and how fault descriptions are worded.
 */
#include "server/commandformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using server::format_command;
using server::FormatFault;

TEST(commandformat_test, placeholders_take_their_arguments_in_order) {
  struct Case {
    server::FormattedCommand got;
    const char* expected;
  };
  // Each format_command call runs while the array is initialised, before any assertion; %% yields
  // one percent sign and a negative %d keeps its minus sign.
  const Case cases[] = {
      {format_command(":CHAN%d:DISP ", 2), ":CHAN2:DISP "},
      {format_command(":TDR%d:RESP%d:HOR:RANG?", 1, 2), ":TDR1:RESP2:HOR:RANG?"},
      {format_command(":MEAS:VRMS? %s", "V, AC, CHAN2"), ":MEAS:VRMS? V, AC, CHAN2"},
      {format_command(":MEAS:APOW? %s ", "dBm, CHAN1"), ":MEAS:APOW? dBm, CHAN1 "},
      {format_command(":CHAN%d:SCAL?", -3), ":CHAN-3:SCAL?"},
      {format_command("100%%", 1), "100%"},
      // Extra arguments are ignored: plain texts are formatted with a channel number.
      {format_command(":MEAS:FREQ? ", 1), ":MEAS:FREQ? "},
      {format_command("*IDN?"), "*IDN?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // An ASSERT inside the loop ends the whole test at the first failing case, so text is compared
    // only for results that succeeded.
    ASSERT_TRUE(c.got.ok());
    EXPECT_EQ(c.got.text, c.expected);
  }
}

TEST(commandformat_test, a_percent_inside_an_argument_is_data) {
  // Only the command text is scanned for placeholders, so the %s, %d, %n and lone % inside the
  // argument come out unchanged.
  auto r = format_command(":MOD? %s", "%s%d%n%");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.text, ":MOD? %s%d%n%");
}

TEST(commandformat_test, faults_are_clean_failures) {
  struct Case {
    server::FormattedCommand got;
    FormatFault fault;
  };
  const std::string huge(2000, 'x');
  // %x, a trailing %, the length modifier in %ld and %n are malformed; an int for %s or a string
  // for %d is wrong_argument; fewer arguments than placeholders is missing_argument.
  const Case cases[] = {
      {format_command(":CHAN%x:DISP", 1), FormatFault::malformed},
      {format_command(":CHAN%", 1), FormatFault::malformed},
      {format_command(":CHAN%ld", 1), FormatFault::malformed},
      {format_command(":CHAN%n", 1), FormatFault::malformed},
      {format_command(":TDR%d:RESP%d?", 1), FormatFault::missing_argument},
      {format_command(":CHAN%d:DISP"), FormatFault::missing_argument},
      {format_command(":CHAN%d:DISP", "CHAN1"), FormatFault::wrong_argument},
      {format_command(":MOD? %s", 1), FormatFault::wrong_argument},
      {format_command(":MOD? %s", huge), FormatFault::too_long},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.fault, c.fault);
    // No fault yields partial text, so a caller cannot send a half-formatted command.
    EXPECT_TRUE(c.got.text.empty());
  }
}

TEST(commandformat_test, the_length_limit_counts_characters) {
  // ":MOD? " is six characters, so this result is exactly kMaxCommandUnits long, and one more x
  // goes past the limit.
  const std::string fits(server::kMaxCommandUnits - 6, 'x');
  EXPECT_TRUE(format_command(":MOD? %s", fits).ok());
  EXPECT_EQ(format_command(":MOD? %s", fits + "x").fault, FormatFault::too_long);
  // Two-byte characters count once each, so this fits in spite of its byte length.
  std::string accents;
  for (std::size_t i = 0; i < server::kMaxCommandUnits - 6; ++i) accents += "é";
  EXPECT_TRUE(format_command(":MOD? %s", accents).ok());
}

TEST(commandformat_test, fault_descriptions_name_the_text) {
  EXPECT_EQ(server::describe_format_fault(FormatFault::malformed, ":CHAN%x"),
            "The command text \":CHAN%x\" holds a placeholder other than %d and %s.");
  EXPECT_EQ(server::describe_format_fault(FormatFault::missing_argument, ":TDR%d:RESP%d?"),
            "The command text \":TDR%d:RESP%d?\" needs more arguments than were given.");
}

}  // namespace
