/*
 * Tests CCommands47310, the instrument's command table, against a listing kept in this file. Each
 * profile id names a set record and a query record, with -1 for none. Each record holds a text and
 * a link to another record. Linked records form chains of alternative texts, walked through
 * try_alternatives or through the Next counter of Command and Query, whose iteration state is kept
 * in the object itself. Further cases cover filling in arguments, the error descriptions left in
 * the error info, and the model and option operations.
 */
#include "server/commands47310.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Compared against the optional results of the Next overloads, which hold no text once an
// iteration has ended.
constexpr std::optional<std::string> none = std::nullopt;

// The instrument's command listing, written down apart from the table under test: the set
// and query record of every id (-1: none), and the link and text of every record.
struct ListedProfile {
  // Record numbers into kListedRecords; -1 means the id has no command of that kind.
  std::int16_t set, query;
};
constexpr ListedProfile kListedProfiles[] = {
      {-1, -1},  // 0
      {-1, 0},  // 1
      {-1, 1},  // 2
      {-1, 46},  // 3
      {5, -1},  // 4
      {-1, -1},  // 5
      {7, -1},  // 6
      {2, -1},  // 7
      {-1, -1},  // 8
      {-1, 9},  // 9
      {-1, 61},  // 10
      {-1, 49},  // 11
      {-1, -1},  // 12
      {40, 41},  // 13
      {-1, 23},  // 14
      {-1, 24},  // 15
      {-1, 25},  // 16
      {-1, 26},  // 17
      {-1, 38},  // 18
      {-1, 28},  // 19
      {-1, 29},  // 20
      {-1, 64},  // 21
      {-1, 31},  // 22
      {-1, 32},  // 23
      {-1, 33},  // 24
      {-1, 34},  // 25
      {-1, 35},  // 26
      {-1, 36},  // 27
      {-1, 37},  // 28
      {10, -1},  // 29
      {14, -1},  // 30
      {60, -1},  // 31
      {42, -1},  // 32
      {45, -1},  // 33
      {-1, -1},  // 34
      {6, -1},  // 35
      {4, -1},  // 36
      {22, -1},  // 37
      {55, -1},  // 38
      {69, 52},  // 39
      {-1, 54},  // 40
      {50, -1},  // 41
      {-1, -1},  // 42
      {62, 63},  // 43
      {67, 68},  // 44
      {70, 71},  // 45
      {72, 73},  // 46
      {-1, 74},  // 47
      {-1, 75},  // 48
      {-1, 76},  // 49
      {-1, 77},  // 50
      {-1, 79},  // 51
      {-1, 80},  // 52
      {-1, 81},  // 53
      {-1, 82},  // 54
      {83, 84},  // 55
      {85, 86},  // 56
      {-1, 87},  // 57
      {-1, 88},  // 58
      {-1, 89},  // 59
      {-1, 90},  // 60
      {-1, 91},  // 61
      {-1, 92},  // 62
      {-1, 93},  // 63
      {-1, 94},  // 64
      {-1, 95},  // 65
      {-1, 96},  // 66
      {-1, 97},  // 67
      {-1, 98},  // 68
      {-1, 99},  // 69
      {-1, 100},  // 70
      {-1, 64},  // 71
      {-1, 101},  // 72
      {-1, 102},  // 73
      {-1, 31},  // 74
      {-1, 32},  // 75
      {-1, 103},  // 76
      {-1, 104},  // 77
      {-1, 36},  // 78
      {-1, 105},  // 79
      {-1, 78},  // 80
      {-1, 106},  // 81
      {-1, 107},  // 82
      {-1, 108},  // 83
      {-1, 109},  // 84
      {-1, 110},  // 85
      {-1, 111},  // 86
      {-1, 112},  // 87
      {-1, 113},  // 88
      {-1, 114},  // 89
      {-1, 115},  // 90
      {-1, 116},  // 91
      {-1, 117},  // 92
      {-1, 118},  // 93
      {-1, 119},  // 94
      {-1, 120},  // 95
      {-1, 121},  // 96
      {-1, 122},  // 97
      {-1, 123},  // 98
      {-1, 124},  // 99
      {-1, 125},  // 100
      {-1, 27},  // 101
      {-1, 126},  // 102
      {-1, 127},  // 103
      {-1, 128},  // 104
      {-1, 129},  // 105
      {-1, 130},  // 106
      {-1, 131},  // 107
      {-1, 132},  // 108
      {-1, 133},  // 109
      {-1, 134},  // 110
      {-1, 135},  // 111
      {-1, 136},  // 112
};
// Ties the listing's length to the class constant, so resizing the table stops compilation until
// the listing follows.
static_assert(std::size(kListedProfiles) == CCommands47310::kProfileCount);

struct ListedRecord {
  // Number of the record holding the next alternative; a record whose link is its own number has
  // no alternative.
  std::int32_t link;
  std::string_view text;
};
constexpr ListedRecord kListedRecords[] = {
      {0, "*IDN?"},  // 0
      {1, "*OPT?"},  // 1
      {2, "*CLS"},  // 2
      {3, "*OPC?"},  // 3
      {4, "*RCL"},  // 4
      {5, "*RST"},  // 5
      {6, "*SAV"},  // 6
      {7, "*TST?"},  // 7
      {8, "*STB?"},  // 8
      {9, "*ESR?"},  // 9
      {10, ":AUT"},  // 10
      {11, ":AST"},  // 11
      {12, ":BLAN "},  // 12
      {13, ":BLAN PMEM"},  // 13
      {14, ":DIG"},  // 14
      {15, ":DISP:CLEAR"},  // 15
      {16, ":DISP:DATA "},  // 16
      {61, ":DISP:DATA?"},  // 17
      {18, ":DISP:HEAD?"},  // 18
      {19, ":DISP:SOUR PMEM"},  // 19
      {20, ":ERAS PMEM"},  // 20
      {21, ":MERG PMEM"},  // 21
      {22, ":MEAS:SOUR "},  // 22
      {23, ":MEAS:FREQ? "},  // 23
      {24, ":MEAS:PER? "},  // 24
      {25, ":MEAS:PWID? "},  // 25
      {26, ":MEAS:NWID? "},  // 26
      {27, ":MEAS:RIS? "},  // 27
      {28, ":MEAS:FALL? "},  // 28
      {29, ":MEAS:DUTY? "},  // 29
      {30, ":MEAS:VRMS? "},  // 30
      {31, ":MEAS:VMAX? "},  // 31
      {32, ":MEAS:VMIN? "},  // 32
      {33, ":MEAS:APOW? %s "},  // 33
      {34, ":MEAS:VAMP? "},  // 34
      {35, ":MEAS:VPP? "},  // 35
      {36, ":MEAS:CGR:JITT? RMS"},  // 36
      {37, ":MEAS:OVER? "},  // 37
      {38, ":MEAS:RIS? "},  // 38
      {39, ":PRIN?"},  // 39
      {40, ":SYST:SET "},  // 40
      {41, ":SYST:SET?"},  // 41
      {42, ":SING"},  // 42
      {43, ":STAT? "},  // 43
      {44, ":STAT? PMEM"},  // 44
      {45, ":STOP"},  // 45
      {46, ":SYST:ERR?"},  // 46
      {47, ":VIEW "},  // 47
      {48, ":VIEW PMEM"},  // 48
      {49, ":WAV:DATA?"},  // 49
      {50, ":WAV:FORM WORD"},  // 50
      {53, ":WAV:POIN "},  // 51
      {52, ":WAV:POIN?"},  // 52
      {51, ":WAV:POIN NORM,"},  // 53
      {54, ":WAV:PRE?"},  // 54
      {55, ":WAV:SOUR "},  // 55
      {56, ":WAV:XINC?"},  // 56
      {57, ":WAV:XOR?"},  // 57
      {58, ":WAV:YINC?"},  // 58
      {59, ":WAV:YREF?"},  // 59
      {60, ":RUN"},  // 60
      {17, ":DISP:DATA? GIF,SCR,ON,NORM"},  // 61
      {62, ":CHAN%d:DISP "},  // 62
      {63, ":CHAN%d:DISP? "},  // 63
      {30, ":MEAS:VRMS? %s"},  // 64
      {67, ":TIM:MODE "},  // 65
      {68, ":TIM:MODE?"},  // 66
      {65, ":TIM:VIEW "},  // 67
      {66, ":TIM:VIEW?"},  // 68
      {69, ":ACQ:POIN "},  // 69
      {70, ":MEAS:SEND "},  // 70
      {71, ":MEAS:SEND?"},  // 71
      {72, ":SYST:MODE "},  // 72
      {73, ":SYST:MODE?"},  // 73
      {74, ":MOD? %s"},  // 74
      {75, ":MEAS:CGR:ERAT? %s"},  // 75
      {76, ":MEAS:CGR:EWID? %s"},  // 76
      {77, ":MEAS:CGR:EHE?"},  // 77
      {78, ":MEAS:CGR:DCD? TIME"},  // 78
      {79, ":MEAS:CGR:CROS?"},  // 79
      {80, ":MEAS:CGR:ESN?"},  // 80
      {81, ":MEAS:CGR:ZLEVEL?"},  // 81
      {82, ":MEAS:CGR:OLEVEL?"},  // 82
      {83, ":HIST:MODE"},  // 83
      {84, ":HIST:MODE?"},  // 84
      {85, ":MTEST:TEST"},  // 85
      {86, ":MTEST:TEST?"},  // 86
      {87, ":MEAS:HIST:MEAN?"},  // 87
      {88, ":MEAS:HIST:MED?"},  // 88
      {89, ":MEAS:HIST:HITS?"},  // 89
      {90, ":MEAS:HIST:STDD?"},  // 90
      {91, ":MEAS:HIST:M1S?"},  // 91
      {92, ":MEAS:HIST:M2S?"},  // 92
      {93, ":MEAS:HIST:M3S?"},  // 93
      {94, ":MEAS:HIST:PEAK?"},  // 94
      {95, ":MEAS:HIST:PP?"},  // 95
      {96, ":MTES:COUN:WAV?"},  // 96
      {97, ":MTES:COUN:FSAM?"},  // 97
      {98, ":MTES:TITL?"},  // 98
      {99, ":TIM:UNITS?"},  // 99
      {100, ":MEAS:VRMS? %s"},  // 100
      {101, ":MEAS:VTOP? "},  // 101
      {102, ":MEAS:VBASE? "},  // 102
      {103, ":MEAS:CGR:AMPL?"},  // 103
      {104, ":MEAS:CGR:JITT? PP"},  // 104
      {105, ":MEAS:CGR:BITR?"},  // 105
      {106, ":MEAS:CGR:DCD? PERC"},  // 106
      {107, ":TIM:SCAL? TIME"},  // 107
      {108, ":TIM:SCAL? BITS"},  // 108
      {109, ":TIM:POS? TIME"},  // 109
      {110, ":TIM:POS? BITS"},  // 110
      {111, ":MARK:X1P?"},  // 111
      {112, ":MARK:Y1P?"},  // 112
      {113, ":MARK:X2P?"},  // 113
      {114, ":MARK:Y2P?"},  // 114
      {115, ":MARK:XDEL?"},  // 115
      {116, ":MARK:YDEL?"},  // 116
      {117, ":CHAN%d:SCAL?"},  // 117
      {118, ":CHAN%d:OFFS?"},  // 118
      {119, ":SER? %s"},  // 119
      {120, ":HIST:AXIS?"},  // 120
      {121, ":HIST:WIND:SOUR?"},  // 121
      {122, ":MARK:X1Y1?"},  // 122
      {123, ":MARK:X2Y2?"},  // 123
      {124, ":WAV:XUN?"},  // 124
      {125, ":WAV:YUN?"},  // 125
      {126, ":MEAS:FALL?"},  // 126
      {127, ":TDR%d:RESP%d:HOR:RANG?"},  // 127
      {128, ":TDR%d:RESP%d:HOR:POS?"},  // 128
      {129, ":TDR%d:RESP%d:VERT:OFFS?"},  // 129
      {130, ":TDR%d:RESP%d:VERT:RANG?"},  // 130
      {131, ":TDR%d:RESP%d:RIS?"},  // 131
      {132, ":TDR%d:STIM?"},  // 132
      {133, ":TDR%d:RESP%d?"},  // 133
      {134, ":MARK:XUNIT?"},  // 134
      {135, ":MARK:YUNIT?"},  // 135
      {17, ":DISP:DATA? GIF,SCR,NORM"},  // 136
};
// Same guard for the records: 137 entries, numbered 0 to 136.
static_assert(std::size(kListedRecords) == CCommands47310::kCommandCount);

class commands47310_test : public ::testing::Test {
 protected:
  // Each test starts with no error info, so a description read later comes only from that test's
  // calls.
  void SetUp() override { com::clear_error_info(); }

  // Every text of the chain, as a caller that never succeeds sees it.
  static Texts chain(CCommands47310& commands, std::int32_t id, Chain which) {
    Texts texts;
    // Returning false for every text makes try_alternatives move on until the chain returns to its
    // start or kMaxAlternatives texts have been offered.
    server::try_alternatives(commands, id, which, [&](const std::string& text) {
      texts.push_back(text);
      return false;
    });
    return texts;
  }

  CCommands47310 commands_{"QorOrmelinZDXServer.Core47310.1"};
};

TEST_F(commands47310_test, ids_name_their_set_and_query_texts) {
  for (std::int32_t id = 0; id < CCommands47310::kProfileCount; ++id) {
    SCOPED_TRACE(id);
    const auto& expected = kListedProfiles[static_cast<std::size_t>(id)];
    // Both record numbers must match the listing, and Command and Query must return those records'
    // texts; only ids that have the record are asked, since asking the others fails.
    const auto profile = commands_.LookupProfileRecord(id);
    EXPECT_EQ(profile.set, expected.set);
    EXPECT_EQ(profile.query, expected.query);
    if (expected.set >= 0) {
      EXPECT_EQ(commands_.Command(id), kListedRecords[static_cast<std::size_t>(expected.set)].text);
    }
    if (expected.query >= 0) {
      EXPECT_EQ(commands_.Query(id), kListedRecords[static_cast<std::size_t>(expected.query)].text);
    }
  }
}

TEST_F(commands47310_test, ids_sharing_a_record_share_its_text) {
  // Each pair uses one query record: 21 and 71 use 64, 22 and 74 use 31, 23 and 75 use 32, and 27
  // and 78 use 36.
  for (auto [a, b] : {std::pair{21, 71}, {22, 74}, {23, 75}, {27, 78}}) {
    EXPECT_EQ(commands_.LookupProfileRecord(a).query, commands_.LookupProfileRecord(b).query) << a;
  }
  // Records 38 and 27 are separate records that both hold ":MEAS:RIS? ", so ids 18 and 101 get the
  // same text through different records.
  EXPECT_EQ(commands_.LookupProfileRecord(18).query, 38);
  EXPECT_EQ(commands_.LookupProfileRecord(101).query, 27);
}

TEST_F(commands47310_test, records_keep_their_numbers_links_and_texts) {
  for (std::int16_t number = 0; number < CCommands47310::kCommandCount; ++number) {
    SCOPED_TRACE(number);
    const auto& expected = kListedRecords[static_cast<std::size_t>(number)];
    // Looked up by record number, not by profile id, so every record is checked, including those
    // no id names directly.
    const auto record = commands_.LookupCommandRecord(number);
    EXPECT_EQ(record.link, expected.link);
    EXPECT_EQ(record.text, expected.text);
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
  // Profile entries must be either -1 or a record number that LookupCommandRecord accepts.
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
  // Profile 10's query starts at record 61, which links to 17, which links back to 61, so the walk
  // yields two texts; profile 44's set chain goes 67, 65 and back to 67.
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
  // Record 136 links to 17, and 17 and 61 link to each other, so the walk never meets 136 again
  // and offers 136, 17, 61, 17 and so on until kMaxAlternatives texts have been given.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(server::kMaxAlternatives));
  EXPECT_EQ(texts[0], ":DISP:DATA? GIF,SCR,NORM");
  EXPECT_EQ(texts[1], ":DISP:DATA?");
  EXPECT_EQ(texts[2], ":DISP:DATA? GIF,SCR,ON,NORM");
}

TEST_F(commands47310_test, the_iteration_protocol_step_by_step) {
  std::int32_t next = 0;
  // Query record 0 links to itself, so the first call gives its text and every later call gives
  // none until Next is set to 0 again.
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
  // Next now holds 17, the link of record 61; passing it back yields record 17, whose link 61 is
  // the starting record, so the third call ends the iteration.
  EXPECT_EQ(next, 17);
  EXPECT_EQ(commands_.Query(10, &next), ":DISP:DATA?");
  EXPECT_EQ(commands_.Query(10, &next), none);

  // A Next that the last call did not return ends the iteration.
  next = 0;
  EXPECT_EQ(commands_.Command(44, &next), ":TIM:VIEW ");
  // 66 is not the value the previous call handed back, so the call returns none instead of
  // continuing from record 66.
  next = 66;
  EXPECT_EQ(commands_.Command(44, &next), none);
}

TEST_F(commands47310_test, a_plain_lookup_ends_a_running_iteration) {
  std::int32_t next = 0;
  EXPECT_EQ(commands_.Query(10, &next), ":DISP:DATA? GIF,SCR,ON,NORM");
  // The iteration state lives in commands_, and the plain Query resets it, so the 17 the caller
  // still holds no longer continues anything.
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
  // Query(43, 4) uses query record 63 and Command(43, 2) uses set record 62. Query(103, 1, 2)
  // fills two %d in argument order. Percent signs inside string arguments are copied. Query(14, 1)
  // hits a text with no placeholder and ignores the channel. The last case starts an iteration on
  // a formatted text.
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
  // Record 63 links to itself, so a formatted iteration ends after its one text, just as a plain
  // one does.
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
  // Each description is the failing overload's signature line, a newline, then the cause. An
  // unknown profile reports its id; an unknown record reports kCommandCount (137) and then the
  // number asked for. A null Next and argument faults from format_command are reported the same
  // way.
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
    // Cleared before every case so each description holds only that case's own failure.
    com::clear_error_info();
    EXPECT_EQ(failure_of(c.op), c.description);
  }
}

TEST_F(commands47310_test, models_operations_are_the_models_tables) {
  // After SetModel("47310B"), CurrentModel gives 2 and the model counts as supported. The option
  // named GPIB is added with bit 2, and HasOption then also answers true for HPIB. ClearOptions
  // empties the installed list.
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
  // Because the lookup is virtual, Command and Query go through this override; record 62, profile
  // 43's set command, is replaced by a text with %x and a trailing %.
  server::CommandRecord LookupCommandRecord(std::int16_t link) override {
    if (link == 62) return {62, ":CHAN%x:DISP %"};
    return CCommands47310::LookupCommandRecord(link);
  }
};

TEST_F(commands47310_test, a_malformed_table_text_fails_cleanly) {
  DamagedCommands commands;
  // The argument form passes the record through format_command and fails as malformed, quoting the
  // text; the plain form below returns the text without formatting it, so it does not fail.
  EXPECT_EQ(failure_of([&] { commands.Command(43, 1); }),
            "CQorCommandsBase::Command(Id,Channel) method failed.\n"
            "The command text \":CHAN%x:DISP %\" holds a placeholder other than %d and %s.");
  // The plain text is still available as data.
  EXPECT_EQ(commands.Command(43), ":CHAN%x:DISP %");
}

}  // namespace
