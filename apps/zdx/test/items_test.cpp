// zdx items as a user runs it: the three default trees, as text and as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "registry_fixture.h"
#include "zdx_run.h"

namespace {

namespace fs = std::filesystem;
using zdx::test::Outcome;

const fs::path kProgram = ZDX_PROGRAM;

class items_test : public com::test::RegistryFixture {
 protected:
  Outcome zdx(const std::vector<std::string>& args) {
    // The fixture's folder goes in as QOR_REGISTRY and again as run_program's last argument, so
    // each run sees only the registry that the fixture set up.
    return zdx::test::run_program(kProgram.string(), args, {{"QOR_REGISTRY", dir().string()}}, dir());
  }
};

TEST_F(items_test, prints_each_mode_as_an_indented_tree) {
  struct Case {
    std::vector<std::string> args;
    // A tree has one line per group and one per item, and an item's options stay on its own line
    // in braces. That makes osc 6 + 38 = 44 lines, eye 8 + 39 = 47 and tdr 6 + 24 = 30.
    std::size_t lines;  // groups + items of each group
    std::vector<std::string> some;  // lines that must appear, in this order
  };
  const Case cases[] = {
      {{"items"},
       6 + (5 + 2 + 9 + 10 + 3 + 9),
       {"[x] General Information", "    [x] Date/Time", "[x] Amplitude Measures", "    [x] Overshoot",
        "    [x] AveragePower {[x] Watt, [x] dBm}", "    [x] AC V RMS {[x] Entire Display, [x] Single Cycle}",
        "[x] Histogram Measures", "    [x] P-P"}},
      {{"items", "--mode", "eye"},
       8 + (5 + 2 + 3 + 7 + 7 + 3 + 9 + 3),
       {"[x] Extinction Ratio", "    [x] Ratio", "    [x] Decib", "    [x] %", "    [x] Eye Width {[x] Time, [x] Ratio}",
        "    [x] Bit Rate", "[x] Mask Test", "    [x] Failed Samples"}},
      {{"items", "--mode", "tdr"},
       6 + (5 + 3 + 2 + 2 + 3 + 9),
       {"[x] Trace Configuration", "    [x] Response Rise Time", "[x] TDR Setup", "    [x] Left Module",
        "    [x] Right Module", "[x] Time Measures", "    [x] Rise Time", "    [x] Fall Time"}},
  };
  for (const auto& c : cases) {
    auto r = zdx(c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto lines = zdx::test::lines_of(r.out);
    EXPECT_EQ(lines.size(), c.lines) << r.out;
    // Each search starts where the previous match was, so the order is checked but the lines may
    // lie apart. After one miss, at stays at the end and every later wanted line also reports as
    // missing.
    auto at = lines.begin();
    for (const auto& want : c.some) {
      at = std::find(at, lines.end(), want);
      EXPECT_NE(at, lines.end()) << want;
    }
  }
}

TEST_F(items_test, json_holds_groups_items_and_options) {
  auto r = zdx({"items", "--mode", "eye", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["command"], "items");
  EXPECT_EQ(j["mode"], "eye");
  ASSERT_EQ(j["groups"].size(), 8u);
  // groups[3] is eye mode's fourth group. Its items count from 0, so items[4] is Eye Width and
  // items[5] is Bit Rate.
  const auto& time = j["groups"][3];
  EXPECT_EQ(time["name"], "Time Measures");
  EXPECT_EQ(time["items"][4]["name"], "Eye Width");
  EXPECT_EQ(time["items"][4]["options"][1], (nlohmann::json{{"name", "Ratio"}, {"enabled", true}}));
  EXPECT_EQ(time["items"][5]["options"], nlohmann::json::array());  // Bit Rate: a root without options
  // Item 0 has no options key at all, while Bit Rate carries an empty array; the JSON tells the
  // two apart.
  EXPECT_FALSE(time["items"][0].contains("options"));
}

TEST_F(items_test, an_unknown_mode_is_a_usage_error) {
  auto r = zdx({"items", "--mode", "scope"});
  // Exit code 2 marks a usage error, as the transfer tests also expect, and nothing may reach
  // standard output.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("--mode needs an instrument mode: osc, eye or tdr, not \"scope\""), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
