/*
 * Holds CCommands47310's fixed tables and answers lookups in them, while the model and option
 * members forward to models_. A profile record, found by id, gives the numbers of a set command
 * and of a query command, with -1 for none. Each of these numbers indexes the command table, whose
 * record gives the command text and the number of its alternative. Some texts carry the %d and %s
 * placeholders that vformat_command accepts. Profile lookups succeed only while models_ reports
 * profile 0, and both lookups raise E_FAIL for numbers outside their table.
 */
#include "server/commands47310.h"

#include <array>

namespace server {

namespace {

// Profile records by id (profile 0 only): the set and the query record, -1 for none.
constexpr std::array<ProfileRecord, 113> kProfiles{{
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
}};

// Command records by number: the link to the alternative, then the text, used as it stands.
// Records no profile reaches stay in place, so that every number keeps its meaning.
constexpr std::array<CommandRecord, 137> kCommands{{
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
}};

// Both tables must match the class counts exactly, because the lookups bound their indices by
// kProfileCount and kCommandCount; adding a record without changing the count stops the build
// here.
static_assert(kProfiles.size() == CCommands47310::kProfileCount);
static_assert(kCommands.size() == CCommands47310::kCommandCount);

}  // namespace

// Base classes are always initialized before members, so the base reads source before the move
// into models_ takes it.
CCommands47310::CCommands47310(std::string source) : CQorCommandsBase(source), models_(std::move(source)) {}

// This member and the ones below hand their arguments to models_ unchanged and return its answer;
// the model and option state lives there alone.
void CCommands47310::SelectModel(std::int16_t index) { models_.SelectModel(index); }
void CCommands47310::SetModel(std::string_view name) { models_.SetModel(name); }
std::string CCommands47310::ModelName(std::int16_t index) { return models_.ModelName(index); }
std::string CCommands47310::CurrentModelName() { return models_.CurrentModelName(); }
std::int16_t CCommands47310::ModelIndex(std::string_view name) { return models_.ModelIndex(name); }
std::int16_t CCommands47310::CurrentModel() { return models_.CurrentModel(); }
std::int16_t CCommands47310::NumberOfModels() { return models_.NumberOfModels(); }
// LookupProfileRecord reads this value; since it is unsigned, the only profile that passes the
// check there is 0.
std::uint8_t CCommands47310::CurrentProfile() { return models_.CurrentProfile(); }
bool CCommands47310::IsModelRecord(std::int16_t index) { return models_.IsModelRecord(index); }
bool CCommands47310::IsSupportedModelName(std::string_view name) { return models_.IsSupportedModelName(name); }
bool CCommands47310::IsSupportedModel() { return models_.IsSupportedModel(); }
bool CCommands47310::IsCurrentModel(std::int16_t index) { return models_.IsCurrentModel(index); }
bool CCommands47310::IsCurrentModelName(std::string_view name) { return models_.IsCurrentModelName(name); }
// The option records returned here and by the lookups below are the ones models_ gives; this class
// keeps no copy.
const OptionRecord* CCommands47310::AddOption(std::string_view keyword) { return models_.AddOption(keyword); }
void CCommands47310::SetOptions(std::string_view text) { models_.SetOptions(text); }
void CCommands47310::RemoveOption(std::string_view keyword) { models_.RemoveOption(keyword); }
void CCommands47310::ClearOptions() { models_.ClearOptions(); }
bool CCommands47310::HasOption(std::string_view keyword) { return models_.HasOption(keyword); }
std::vector<std::string> CCommands47310::SupportedModels() { return models_.SupportedModels(); }
std::vector<std::string> CCommands47310::InstalledOptions() { return models_.InstalledOptions(); }
const ModelRecord* CCommands47310::LookupModelRecord(std::int16_t index) { return models_.LookupModelRecord(index); }
const OptionRecord* CCommands47310::LookupOptionRecord(std::int16_t index) { return models_.LookupOptionRecord(index); }
const OptionRecord* CCommands47310::FindOption(std::string_view keyword) { return models_.FindOption(keyword); }

// Example: id 13 under profile 0 gives {40, 41}, so LookupCommandRecord(40) yields ":SYST:SET " to
// set and LookupCommandRecord(41) yields ":SYST:SET?" to query. Id 3 gives {-1, 46}, a query
// (":SYST:ERR?") with no set command. Callers must check each number for -1 before looking up the
// command.
ProfileRecord CCommands47310::LookupProfileRecord(std::int32_t id) {
  const int profile = models_.CurrentProfile();
  // Valid ids are 0..kProfileCount - 1, and any profile above 0 fails; the message lists the id
  // first and then the profile.
  if (id < 0 || id >= kProfileCount || profile > 0)
    error_.Raise(com::E_FAIL, "Instrument profile was not found ({}, {}).", id, profile);
  // With profile 0 this index is just id, which the check above has kept inside the table.
  return kProfiles[static_cast<std::size_t>(id + profile)];
}

// Most records link to themselves. Records 17 and 61 link to each other, as do 51 and 53, 65 and
// 67, and 66 and 68, while 136 links to 17 and 64 links to 30. Following a link twice therefore
// need not lead back to the start: 136 leads to 17 and then to 61.
CommandRecord CCommands47310::LookupCommandRecord(std::int16_t link) {
  // Valid links are 0..kCommandCount - 1; the message gives the count first and then the link.
  if (link < 0 || link >= kCommandCount)
    error_.Raise(com::E_FAIL, "Instrument command was not found ({}, {}).", kCommandCount, link);
  return kCommands[static_cast<std::size_t>(link)];
}

}  // namespace server
