// The words of a command line into settings: every spelling a user may type.
#include "option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_table.h"
#include "usage_error.h"

namespace {

// The defaults stand for settings the environment gave, and the options then overwrite them.
zdx::Settings parse(std::vector<std::string> words, zdx::Settings defaults = {}) {
  return zdx::OptionParser(std::move(defaults)).parse(words);
}

TEST(option_parser_test, reads_options_before_and_after_the_command) {
  // Without -r the resource is GPIB0::7::INSTR. The timeout stays unset unless an option gives
  // one, and both 0 and the largest 32-bit value are accepted.
  struct Case {
    std::vector<std::string> words;
    std::string resource;
    std::optional<std::int32_t> timeout;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"identify"}, "GPIB0::7::INSTR", std::nullopt, {}},
      {{"-r", "GPIB1::3::INSTR", "identify"}, "GPIB1::3::INSTR", std::nullopt, {}},
      {{"identify", "-rGPIB1::3::INSTR"}, "GPIB1::3::INSTR", std::nullopt, {}},
      {{"identify", "--resource=GPIB0::2::INSTR", "--timeout=0"}, "GPIB0::2::INSTR", 0, {}},
      {{"--timeout", "2147483647", "identify", "--resource", "X"}, "X", 2147483647, {}},
      {{"resources", "GPIB*"}, "GPIB0::7::INSTR", std::nullopt, {"GPIB*"}},
      // After "--" a word that looks like an option is an argument.
      {{"resources", "--", "--json", "-"}, "GPIB0::7::INSTR", std::nullopt, {"--json", "-"}},
  };
  for (const auto& c : cases) {
    auto s = parse(c.words);
    EXPECT_EQ(s.resource, c.resource);
    EXPECT_EQ(s.timeout_ms, c.timeout);
    EXPECT_EQ(s.arguments, c.arguments);
    // --json appears only after "--", where it is an argument, so json stays false in every case.
    EXPECT_FALSE(s.json);
  }
}

// given holds the long names of the options that appeared, so -h is recorded as help.
TEST(option_parser_test, flags_and_what_was_given) {
  auto s = parse({"--json", "identify", "--sim", "--sim-config", "bus.json", "--detect-device-errors",
                  "--io-progid", "Other.IO", "-h"});
  EXPECT_EQ(s.command, "identify");
  EXPECT_TRUE(s.json && s.sim && s.detect_device_errors && s.help);
  EXPECT_EQ(s.sim_config, "bus.json");
  EXPECT_EQ(s.io_prog_id, "Other.IO");
  // std::less<> lets the set be searched with a string_view without building a string.
  EXPECT_EQ(s.given, (std::set<std::string, std::less<>>{"json", "sim", "sim-config", "detect-device-errors",
                                                           "io-progid", "help"}));
}

TEST(option_parser_test, the_environment_default_yields_to_the_option) {
  zdx::Settings defaults;
  defaults.resource = "GPIB0::9::INSTR";
  EXPECT_EQ(parse({"identify"}, defaults).resource, "GPIB0::9::INSTR");
  EXPECT_EQ(parse({"identify", "-r", "GPIB0::3::INSTR"}, defaults).resource, "GPIB0::3::INSTR");
}

// An error names the command only when it came after the command word; before it, command() is
// empty.
TEST(option_parser_test, an_error_after_the_command_names_it) {
  try {
    (void)parse({"identify", "--timeout", "x"});
    FAIL() << "no usage error";
  } catch (const zdx::UsageError& e) {
    EXPECT_EQ(e.command(), "identify");
  }
  try {
    (void)parse({"--timeout", "x", "identify"});
    FAIL() << "no usage error";
  } catch (const zdx::UsageError& e) {
    EXPECT_EQ(e.command(), "");
  }
  // An empty resource, a timeout with a space or a unit, and a short flag with letters glued on
  // are all refused.
  EXPECT_THROW((void)parse({"identify", "-r", ""}), zdx::UsageError);
  EXPECT_THROW((void)parse({"identify", "--timeout", " 5"}), zdx::UsageError);
  EXPECT_THROW((void)parse({"identify", "--timeout", "5ms"}), zdx::UsageError);
  EXPECT_THROW((void)parse({"identify", "-hx"}), zdx::UsageError);
}

TEST(option_parser_test, instrument_modes_by_name) {
  EXPECT_EQ(zdx::instrument_mode("osc"), server::InstrumentMode::oscilloscope);
  EXPECT_EQ(zdx::instrument_mode("eye"), server::InstrumentMode::eye);
  EXPECT_EQ(zdx::instrument_mode("tdr"), server::InstrumentMode::tdr);
  // Mode names match exactly, with no other case and no trailing space.
  for (const char* name : {"", "OSC", "scope", "eye "}) {
    try {
      (void)zdx::instrument_mode(name);
      ADD_FAILURE() << "no usage error for \"" << name << '"';
    } catch (const zdx::UsageError& e) {
      // rfind from position 0 returns 0 only when the message begins with this text.
      EXPECT_EQ(std::string(e.what()).rfind("--mode needs an instrument mode: osc, eye or tdr, not \"", 0), 0u)
          << e.what();
    }
  }
}

}  // namespace
