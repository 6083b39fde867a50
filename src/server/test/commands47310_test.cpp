#include "server/commands47310.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/errorinfo.h"
#include "failure_of.h"
#include "server/hresulterror.h"

namespace {

using server::test::failure_of;
using server::CCommands47310;
using server::Chain;
using server::HResultError;
using Texts = std::vector<std::string>;

constexpr std::optional<std::string> none = std::nullopt;

class commands47310_test : public ::testing::Test {
 protected:
  void SetUp() override { com::clear_error_info(); }

  // Every text of the chain, as a caller that never succeeds sees it.
  static Texts chain(CCommands47310& commands, std::int32_t id, Chain which) {
    Texts texts;
    server::try_alternatives(commands, id, which, [&](const std::string& text) {
      texts.push_back(text);
      return false;
    });
    return texts;
  }

  CCommands47310 commands_{"QorOrmelinZDXServer.Core47310.1"};
};

TEST_F(commands47310_test, ids_name_their_set_and_query_texts) {
  struct Case {
    std::int32_t id;
    std::optional<std::string> set, query;
  };
  const Case cases[] = {
      {0, none, none},
      {1, none, "*IDN?"},
      {2, none, "*OPT?"},
      {3, none, ":SYST:ERR?"},
      {4, "*RST", none},
      {5, none, none},
      {6, "*TST?", none},
      {7, "*CLS", none},
      {8, none, none},
      {9, none, "*ESR?"},
      {10, none, ":DISP:DATA? GIF,SCR,ON,NORM"},
      {11, none, ":WAV:DATA?"},
      {12, none, none},
      {13, ":SYST:SET ", ":SYST:SET?"},
      {14, none, ":MEAS:FREQ? "},
      {18, none, ":MEAS:RIS? "},
      {21, none, ":MEAS:VRMS? %s"},
      {24, none, ":MEAS:APOW? %s "},
      {27, none, ":MEAS:CGR:JITT? RMS"},
      {29, ":AUT", none},
      {34, none, none},
      {35, "*SAV", none},
      {36, "*RCL", none},
      {37, ":MEAS:SOUR ", none},
      {39, ":ACQ:POIN ", ":WAV:POIN?"},
      {41, ":WAV:FORM WORD", none},
      {42, none, none},
      {43, ":CHAN%d:DISP ", ":CHAN%d:DISP? "},
      {44, ":TIM:VIEW ", ":TIM:VIEW?"},
      {45, ":MEAS:SEND ", ":MEAS:SEND?"},
      {46, ":SYST:MODE ", ":SYST:MODE?"},
      {47, none, ":MOD? %s"},
      {55, ":HIST:MODE", ":HIST:MODE?"},
      {56, ":MTEST:TEST", ":MTEST:TEST?"},
      {70, none, ":MEAS:VRMS? %s"},
      {71, none, ":MEAS:VRMS? %s"},
      {74, none, ":MEAS:VMAX? "},
      {78, none, ":MEAS:CGR:JITT? RMS"},
      {80, none, ":MEAS:CGR:DCD? TIME"},
      {94, none, ":SER? %s"},
      {101, none, ":MEAS:RIS? "},
      {102, none, ":MEAS:FALL?"},
      {103, none, ":TDR%d:RESP%d:HOR:RANG?"},
      {108, none, ":TDR%d:STIM?"},
      {109, none, ":TDR%d:RESP%d?"},
      {111, none, ":MARK:YUNIT?"},
      {112, none, ":DISP:DATA? GIF,SCR,NORM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto profile = commands_.LookupProfileRecord(c.id);
    EXPECT_EQ(profile.set >= 0, c.set.has_value());
    EXPECT_EQ(profile.query >= 0, c.query.has_value());
    if (c.set) {
      EXPECT_EQ(commands_.Command(c.id), *c.set);
    }
    if (c.query) {
      EXPECT_EQ(commands_.Query(c.id), *c.query);
    }
  }
}

TEST_F(commands47310_test, ids_sharing_a_record_share_its_text) {
  for (auto [a, b] : {std::pair{21, 71}, {22, 74}, {23, 75}, {27, 78}}) {
    EXPECT_EQ(commands_.LookupProfileRecord(a).query, commands_.LookupProfileRecord(b).query) << a;
  }
  EXPECT_EQ(commands_.LookupProfileRecord(18).query, 38);
  EXPECT_EQ(commands_.LookupProfileRecord(101).query, 27);
}

TEST_F(commands47310_test, records_keep_their_numbers_links_and_texts) {
  struct Case {
    std::int16_t number;
    std::int32_t link;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "*IDN?"},        {3, 3, "*OPC?"},
      {8, 8, "*STB?"},        {11, 11, ":AST"},
      {12, 12, ":BLAN "},     {16, 16, ":DISP:DATA "},
      {17, 61, ":DISP:DATA?"}, {30, 30, ":MEAS:VRMS? "},
      {43, 43, ":STAT? "},    {44, 44, ":STAT? PMEM"},
      {47, 47, ":VIEW "},     {51, 53, ":WAV:POIN "},
      {53, 51, ":WAV:POIN NORM,"}, {59, 59, ":WAV:YREF?"},
      {61, 17, ":DISP:DATA? GIF,SCR,ON,NORM"}, {64, 30, ":MEAS:VRMS? %s"},
      {65, 67, ":TIM:MODE "}, {66, 68, ":TIM:MODE?"},
      {67, 65, ":TIM:VIEW "}, {68, 66, ":TIM:VIEW?"},
      {78, 78, ":MEAS:CGR:DCD? TIME"}, {100, 100, ":MEAS:VRMS? %s"},
      {126, 126, ":MEAS:FALL?"}, {136, 17, ":DISP:DATA? GIF,SCR,NORM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const auto record = commands_.LookupCommandRecord(c.number);
    EXPECT_EQ(record.link, c.link);
    EXPECT_EQ(record.text, c.text);
  }
}

TEST_F(commands47310_test, every_link_stays_in_the_table) {
  for (std::int16_t n = 0; n < CCommands47310::kCommandCount; ++n) {
    const auto record = commands_.LookupCommandRecord(n);
    EXPECT_GE(record.link, 0) << n;
    EXPECT_LT(record.link, CCommands47310::kCommandCount) << n;
    // Next = 0 starts an iteration, so only a chain's first record may be record 0.
    if (n != 0) {
      EXPECT_NE(record.link, 0) << n;
    }
    EXPECT_FALSE(record.text.empty()) << n;
  }
  for (std::int32_t id = 0; id < CCommands47310::kProfileCount; ++id) {
    const auto profile = commands_.LookupProfileRecord(id);
    for (auto link : {profile.set, profile.query})
      EXPECT_TRUE(link == -1 || (link >= 0 && link < CCommands47310::kCommandCount)) << id;
  }
}

TEST_F(commands47310_test, alternatives_iterate_each_chain_once) {
  struct Case {
    std::int32_t id;
    Chain which;
    Texts texts;
  };
  const Case cases[] = {
      {1, Chain::query, {"*IDN?"}},  // starts at record 0, which links to itself
      {10, Chain::query, {":DISP:DATA? GIF,SCR,ON,NORM", ":DISP:DATA?"}},
      {44, Chain::set, {":TIM:VIEW ", ":TIM:MODE "}},
      {44, Chain::query, {":TIM:VIEW?", ":TIM:MODE?"}},
      {14, Chain::query, {":MEAS:FREQ? "}},
      {4, Chain::set, {"*RST"}},
      // 64 leads to 30, which has no alternative of its own.
      {21, Chain::query, {":MEAS:VRMS? %s", ":MEAS:VRMS? "}},
      {71, Chain::query, {":MEAS:VRMS? %s", ":MEAS:VRMS? "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(chain(commands_, c.id, c.which), c.texts);
  }
}

TEST_F(commands47310_test, a_chain_that_never_returns_to_its_start_is_bounded_by_the_caller) {
  // 136 leads into the 17/61 pair and would go round it for ever.
  const auto texts = chain(commands_, 112, Chain::query);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(server::kMaxAlternatives));
  EXPECT_EQ(texts[0], ":DISP:DATA? GIF,SCR,NORM");
  EXPECT_EQ(texts[1], ":DISP:DATA?");
  EXPECT_EQ(texts[2], ":DISP:DATA? GIF,SCR,ON,NORM");
}

TEST_F(commands47310_test, the_iteration_protocol_step_by_step) {
  std::int32_t next = 0;
  EXPECT_EQ(commands_.Query(1, &next), "*IDN?");
  EXPECT_EQ(commands_.Query(1, &next), none);
  EXPECT_EQ(commands_.Query(1, &next), none);
  // A new iteration starts whenever Next is 0 again.
  next = 0;
  EXPECT_EQ(commands_.Query(1, &next), "*IDN?");
  next = 0;
  EXPECT_EQ(commands_.Query(1, &next), "*IDN?");

  next = 0;
  EXPECT_EQ(commands_.Query(10, &next), ":DISP:DATA? GIF,SCR,ON,NORM");
  EXPECT_EQ(next, 17);
  EXPECT_EQ(commands_.Query(10, &next), ":DISP:DATA?");
  EXPECT_EQ(commands_.Query(10, &next), none);

  // A Next that the last call did not return ends the iteration.
  next = 0;
  EXPECT_EQ(commands_.Command(44, &next), ":TIM:VIEW ");
  next = 66;
  EXPECT_EQ(commands_.Command(44, &next), none);
}

TEST_F(commands47310_test, a_plain_lookup_ends_a_running_iteration) {
  std::int32_t next = 0;
  EXPECT_EQ(commands_.Query(10, &next), ":DISP:DATA? GIF,SCR,ON,NORM");
  EXPECT_EQ(commands_.Query(1), "*IDN?");
  EXPECT_EQ(commands_.Query(10, &next), none);

  next = 0;
  EXPECT_EQ(commands_.Command(44, &next), ":TIM:VIEW ");
  EXPECT_EQ(commands_.Command(4), "*RST");
  EXPECT_EQ(commands_.Command(44, &next), none);
}

TEST_F(commands47310_test, formatted_forms_insert_their_arguments) {
  std::int32_t next = 0;
  struct Case {
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {commands_.Command(43, 2), ":CHAN2:DISP "},
      {commands_.Query(43, 4), ":CHAN4:DISP? "},
      {commands_.Query(103, 1, 2), ":TDR1:RESP2:HOR:RANG?"},
      {commands_.Query(47, "LMOD"), ":MOD? LMOD"},
      {commands_.Query(70, "100%, AC, CHAN2"), ":MEAS:VRMS? 100%, AC, CHAN2"},
      {commands_.Query(24, "%d%s, CHAN1"), ":MEAS:APOW? %d%s, CHAN1 "},
      {commands_.Query(14, 1), ":MEAS:FREQ? "},
      {commands_.Query(92, 3), ":CHAN3:SCAL?"},
      {*commands_.Query(43, 3, &next), ":CHAN3:DISP? "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(commands_.Query(43, 3, &next), none);
  next = 0;
  EXPECT_EQ(commands_.Command(43, 1, &next), ":CHAN1:DISP ");
}

TEST_F(commands47310_test, failures_report_their_context_and_cause) {
  std::int32_t next = 0;
  struct Case {
    std::function<void()> op;
    const char* description;
  };
  const Case cases[] = {
      {[&] { commands_.Query(113); },
       "CQorCommandsBase::Query(Id) method failed.\nInstrument profile was not found (113, 0)."},
      {[&] { commands_.Command(-1); },
       "CQorCommandsBase::Command(Id) method failed.\nInstrument profile was not found (-1, 0)."},
      {[&] { commands_.Command(1); }, "CQorCommandsBase::Command(Id) method failed.\nInstrument profile 1 has no set command."},
      {[&] { commands_.Query(4); }, "CQorCommandsBase::Query(Id) method failed.\nInstrument profile 4 has no query command."},
      {[&] { commands_.Query(0, &next); },
       "CQorCommandsBase::Query(Id,Next) method failed.\nInstrument profile 0 has no query command."},
      {[&] { commands_.Command(113, &next); },
       "CQorCommandsBase::Command(Id,Next) method failed.\nInstrument profile was not found (113, 0)."},
      {[&] { commands_.Query(1, nullptr); },
       "CQorCommandsBase::Query(Id,Next) method failed.\nThe alternative counter (Next) is missing."},
      {[&] { commands_.Query(103, 1); },
       "CQorCommandsBase::Query(Id,Channel) method failed.\n"
       "The command text \":TDR%d:RESP%d:HOR:RANG?\" needs more arguments than were given."},
      {[&] { commands_.Query(43, "CHAN1"); },
       "CQorCommandsBase::Query(Id,Channel) method failed.\n"
       "The command text \":CHAN%d:DISP? \" does not fit the type of its arguments."},
      {[&] { commands_.Command(43, "CHAN1"); },
       "CQorCommandsBase::Command(Id,Argument) method failed.\n"
       "The command text \":CHAN%d:DISP \" does not fit the type of its arguments."},
      {[&] { commands_.Query(113, 1, 2); },
       "CQorCommandsBase::Query(Id,Module,Resp) method failed.\nInstrument profile was not found (113, 0)."},
      {[&] { commands_.LookupCommandRecord(137); }, "Instrument command was not found (137, 137)."},
      {[&] { commands_.LookupCommandRecord(-1); }, "Instrument command was not found (137, -1)."},
  };
  for (const auto& c : cases) {
    com::clear_error_info();
    EXPECT_EQ(failure_of(c.op), c.description);
  }
}

TEST_F(commands47310_test, models_operations_are_the_models_tables) {
  EXPECT_EQ(commands_.ErrorObject().HelpFile(), "OrmelinControl.hlp");
  EXPECT_EQ(commands_.CurrentModelName(), "473XXX");
  commands_.SetModel("47310B");
  EXPECT_EQ(commands_.CurrentModel(), 2);
  EXPECT_TRUE(commands_.IsSupportedModel());
  EXPECT_EQ(commands_.SupportedModels(), (Texts{"47310A", "47310B"}));
  EXPECT_EQ(commands_.AddOption("GPIB")->bit, 2u);
  EXPECT_TRUE(commands_.HasOption("HPIB"));
  EXPECT_EQ(commands_.InstalledOptions(), (Texts{"GPIB Communication", "GPIB Communication"}));
  commands_.ClearOptions();
  EXPECT_EQ(commands_.InstalledOptions(), Texts{});
}

// The table with one record replaced, to see how a bad table text is handled.
class DamagedCommands : public CCommands47310 {
 public:
  server::CommandRecord LookupCommandRecord(std::int16_t link) override {
    if (link == 62) return {62, ":CHAN%x:DISP %"};
    return CCommands47310::LookupCommandRecord(link);
  }
};

TEST_F(commands47310_test, a_malformed_table_text_fails_cleanly) {
  DamagedCommands commands;
  EXPECT_EQ(failure_of([&] { commands.Command(43, 1); }),
            "CQorCommandsBase::Command(Id,Channel) method failed.\n"
            "The command text \":CHAN%x:DISP %\" holds a placeholder other than %d and %s.");
  // The plain text is still available as data.
  EXPECT_EQ(commands.Command(43), ":CHAN%x:DISP %");
}

}  // namespace
