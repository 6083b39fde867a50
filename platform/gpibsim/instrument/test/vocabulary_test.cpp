// Every text the automation server sends, with the arguments it puts in, must be taken
// without an error and answered in the shape the server parses.
#include "gpibsim/instrument.h"

#include "reply_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace gpibsim {
namespace {

// How the server reads a reply.
enum class Shape {
  kNone,         // a command: no reply
  kIdentity,     // four fields: manufacturer, model, serial, firmware
  kText,         // one line, taken as it stands
  kInteger,      // a 32-bit integer
  kNumber,       // a decimal number (the whole reply)
  kOneZero,      // "1" or "0": read as on/off and as the integers 1 and 0
  kOnOff,        // "ON" or "OFF"
  kMode,         // "OSC", "EYE" or "TDR"
  kError,        // <number>,"<message>": exactly two fields
  kMeasurement,  // a number; "<number>,<result code>" while result codes are on
  kPreamble,     // comma-separated fields, those the server takes numeric
  kBlock,        // one definite-length block
};

// One server text to send. The id only labels failures and repeats where a command is covered in
// several forms or modes. mode picks the power-on mode, setup is written first as its own message,
// and a no_data_code of -1 means the measurement must return a value.
struct Row {
  int id;                 // the server's command id, for the failure message
  const char* text;       // as the server formats it
  Shape shape;
  const char* mode = "OSC";
  const char* setup = "";  // commands a client would have sent before
  int no_data_code = -1;   // a measurement the signal cannot give: its result code
};

// Both plug-in slots hold TDR modules, so every module, channel and response the server
// can name exists; the instrument is otherwise as it powers on.
InstrumentConfig instrument(const char* mode, const char* firmware) {
  InstrumentConfig c;
  c.mode = mode;
  c.firmware = firmware;
  c.left_module = "47354A";
  c.right_module = "47355A";
  c.channels = {1, 3};
  return c;
}

// Texts are kept byte for byte, trailing and doubled blanks included, so the parser's trimming is
// exercised too; <setup> is a placeholder the test replaces with a live :SYST:SET? block.
const Row kRows[] = {
    {1, "*IDN?", Shape::kIdentity},
    {2, "*OPT?", Shape::kText},
    {3, ":SYST:ERR?", Shape::kError},
    {4, "*RST", Shape::kNone},
    {6, "*TST?", Shape::kInteger},
    {7, "*CLS", Shape::kNone},
    {9, "*ESR?", Shape::kInteger},
    {11, ":WAV:DATA?", Shape::kBlock},
    {13, ":SYST:SET?", Shape::kBlock},
    {13, ":SYST:SET <setup>", Shape::kNone},
    {14, ":MEAS:FREQ? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {15, ":MEAS:PER? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {16, ":MEAS:PWID? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {17, ":MEAS:NWID? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {18, ":MEAS:RIS? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {18, ":MEAS:RIS? RESP1", Shape::kMeasurement, "TDR"},
    {19, ":MEAS:FALL? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN3"},
    {19, ":MEAS:FALL? RESP3", Shape::kMeasurement, "TDR", "", 5},  // a step never falls
    {20, ":MEAS:DUTY? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {21, ":MEAS:VRMS? DISP, DC, CHAN1", Shape::kMeasurement},
    {22, ":MEAS:VMAX? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {23, ":MEAS:VMIN? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {24, ":MEAS:APOW? WATT, CHAN1 ", Shape::kMeasurement},
    {24, ":MEAS:APOW? DEC, CHAN3 ", Shape::kMeasurement},
    {25, ":MEAS:VAMP? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {26, ":MEAS:VPP? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {27, ":MEAS:CGR:JITT? RMS", Shape::kMeasurement, "EYE", ":MEAS:SOUR CHAN1"},
    {28, ":MEAS:OVER? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {29, ":AUT", Shape::kNone},
    {30, ":DIG", Shape::kNone},
    {31, ":RUN", Shape::kNone},
    {32, ":SING", Shape::kNone},
    {33, ":STOP", Shape::kNone},
    {35, "*SAV 0", Shape::kNone},
    {35, "*SAV 9", Shape::kNone},
    {36, "*RCL 9", Shape::kNone, "OSC", "*SAV 9"},
    {37, ":MEAS:SOUR CHAN2", Shape::kNone},
    {38, ":WAV:SOUR  CHAN1", Shape::kNone},
    {38, ":WAV:SOUR  RESP3", Shape::kNone, "TDR"},
    {39, ":ACQ:POIN 2048", Shape::kNone},
    {39, ":WAV:POIN?", Shape::kInteger},
    {40, ":WAV:PRE?", Shape::kPreamble, "OSC", ":WAV:SOUR  CHAN1"},
    {40, ":WAV:PRE?", Shape::kPreamble, "TDR", ":WAV:SOUR  RESP1"},
    {41, ":WAV:FORM WORD", Shape::kNone},
    {43, ":CHAN4:DISP ON", Shape::kNone},
    {43, ":CHAN2:DISP OFF", Shape::kNone},
    {43, ":CHAN1:DISP? ", Shape::kOneZero},
    {43, ":CHAN4:DISP? ", Shape::kOneZero},
    {44, ":TIM:VIEW MAIN", Shape::kNone},
    {44, ":TIM:VIEW?", Shape::kText},
    {45, ":MEAS:SEND ON", Shape::kNone},
    {45, ":MEAS:SEND OFF", Shape::kNone},
    {45, ":MEAS:SEND?", Shape::kOneZero},
    {46, ":SYST:MODE OSC", Shape::kNone, "TDR"},
    {46, ":SYST:MODE EYE", Shape::kNone},
    {46, ":SYST:MODE TDR", Shape::kNone},
    {46, ":SYST:MODE?", Shape::kMode},
    {47, ":MOD? LMOD", Shape::kText},
    {47, ":MOD? RMOD", Shape::kText},
    {48, ":MEAS:CGR:ERAT? DEC", Shape::kMeasurement, "EYE"},
    {49, ":MEAS:CGR:EWID? TIME", Shape::kMeasurement, "EYE"},
    {50, ":MEAS:CGR:EHE?", Shape::kMeasurement, "EYE"},
    {51, ":MEAS:CGR:CROS?", Shape::kMeasurement, "EYE"},
    {52, ":MEAS:CGR:ESN?", Shape::kMeasurement, "EYE"},
    {53, ":MEAS:CGR:ZLEVEL?", Shape::kMeasurement, "EYE"},
    {54, ":MEAS:CGR:OLEVEL?", Shape::kMeasurement, "EYE"},
    {55, ":HIST:MODE ON", Shape::kNone},
    {55, ":HIST:MODE?", Shape::kOnOff},
    {56, ":MTEST:TEST ON", Shape::kNone, "EYE"},
    {56, ":MTEST:TEST?", Shape::kOneZero},
    {57, ":MEAS:HIST:MEAN?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {58, ":MEAS:HIST:MED?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {59, ":MEAS:HIST:HITS?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {60, ":MEAS:HIST:STDD?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {61, ":MEAS:HIST:M1S?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {62, ":MEAS:HIST:M2S?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {63, ":MEAS:HIST:M3S?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {64, ":MEAS:HIST:PEAK?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {65, ":MEAS:HIST:PP?", Shape::kMeasurement, "OSC", ":HIST:MODE ON"},
    {66, ":MTES:COUN:WAV?", Shape::kInteger, "EYE", ":MTEST:TEST ON"},
    {67, ":MTES:COUN:FSAM?", Shape::kInteger, "EYE", ":MTEST:TEST ON"},
    {68, ":MTES:TITL?", Shape::kText},
    {69, ":TIM:UNITS?", Shape::kText},
    {70, ":MEAS:VRMS? DISP, AC, CHAN1", Shape::kMeasurement},
    {71, ":MEAS:VRMS? CYCL, DC, CHAN3", Shape::kMeasurement},
    {72, ":MEAS:VTOP? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {73, ":MEAS:VBASE? ", Shape::kMeasurement, "OSC", ":MEAS:SOUR CHAN1"},
    {76, ":MEAS:CGR:AMPL?", Shape::kMeasurement, "EYE"},
    {77, ":MEAS:CGR:JITT? PP", Shape::kMeasurement, "EYE", ":MEAS:SOUR CHAN1"},
    {79, ":MEAS:CGR:BITR?", Shape::kMeasurement, "EYE"},
    {80, ":MEAS:CGR:DCD? TIME", Shape::kMeasurement, "EYE"},
    {81, ":MEAS:CGR:DCD? PERC", Shape::kMeasurement, "EYE"},
    {82, ":TIM:SCAL? TIME", Shape::kNumber},
    {83, ":TIM:SCAL? BITS", Shape::kNumber},
    {84, ":TIM:POS? TIME", Shape::kNumber},
    {85, ":TIM:POS? BITS", Shape::kNumber},
    {86, ":MARK:X1P?", Shape::kNumber},
    {87, ":MARK:Y1P?", Shape::kNumber},
    {88, ":MARK:X2P?", Shape::kNumber},
    {89, ":MARK:Y2P?", Shape::kNumber},
    {90, ":MARK:XDEL?", Shape::kNumber},
    {91, ":MARK:YDEL?", Shape::kNumber},
    {92, ":CHAN1:SCAL?", Shape::kNumber},
    {93, ":CHAN4:OFFS?", Shape::kNumber},
    {94, ":SER? LMOD", Shape::kText},
    {94, ":SER? RMOD", Shape::kText},
    {95, ":HIST:AXIS?", Shape::kText},
    {96, ":HIST:WIND:SOUR?", Shape::kText},
    {97, ":MARK:X1Y1?", Shape::kText},
    {98, ":MARK:X2Y2?", Shape::kText},
    {99, ":WAV:XUN?", Shape::kText},
    {100, ":WAV:YUN?", Shape::kText},
    {101, ":MEAS:RIS? ", Shape::kMeasurement, "EYE"},
    {102, ":MEAS:FALL?", Shape::kMeasurement, "EYE"},
    {103, ":TDR2:RESP1:HOR:RANG?", Shape::kNumber, "TDR"},
    {104, ":TDR4:RESP3:HOR:POS?", Shape::kNumber, "TDR"},
    {105, ":TDR2:RESP2:VERT:OFFS?", Shape::kNumber, "TDR"},
    {106, ":TDR4:RESP4:VERT:RANG?", Shape::kNumber, "TDR"},
    {107, ":TDR2:RESP1:RIS?", Shape::kNumber, "TDR"},
    {108, ":TDR2:STIM?", Shape::kText, "TDR"},
    {108, ":TDR4:STIM?", Shape::kText, "TDR"},
    {109, ":TDR2:RESP1?", Shape::kOneZero, "TDR"},
    {109, ":TDR4:RESP3?", Shape::kOneZero, "TDR"},
    {110, ":MARK:XUNIT?", Shape::kText},
    {111, ":MARK:YUNIT?", Shape::kText},
    {112, ":DISP:DATA? GIF,SCR,NORM", Shape::kBlock},
};

// A decimal number needs at least one leading digit, so '.5', 'NAN' and 'INF' do not match; the
// fraction and exponent are optional, as in '-1.5E+3'.
const std::regex kNumberForm(R"([-+]?[0-9]+(\.[0-9]*)?([Ee][-+]?[0-9]+)?)");
// Optional sign, then digits only; used for integer replies, block lengths and result codes.
const std::regex kIntegerForm(R"([-+]?[0-9]+)");

bool is_number(const std::string& text) { return std::regex_match(text, kNumberForm); }

using test_support::reply_fields;

// A complete definite-length block and nothing after it but the line feed.
bool is_block(const std::string& reply) {
  // There must be at least '#', a count digit and one more byte, and the count digit must be 1 to
  // 9, so a '#0' block is rejected.
  if (reply.size() < 3 || reply[0] != '#' || reply[1] < '1' || reply[1] > '9') return false;
  const auto digits = static_cast<std::size_t>(reply[1] - '0');
  // Too short to hold the announced length digits; without this check, substr would return fewer
  // digits than promised.
  if (reply.size() < 2 + digits) return false;
  const auto length = reply.substr(2, digits);
  // Checked before std::stoul so that non-digit length text fails the shape instead of throwing.
  if (!std::regex_match(length, kIntegerForm)) return false;
  // Header, data and one line feed must account for every byte: '#13abc\n' is 2 + 1 + 3 + 1 = 7
  // bytes, so extra or missing data fails.
  return reply.size() == 2 + digits + std::stoul(length) + 1 && reply.back() == '\n';
}

// Whether reply (line feed included) has the shape; explains why not.
testing::AssertionResult has_shape(const std::string& reply, Shape shape, bool codes) {
  // A command must produce no output at all, not even a bare line feed.
  if (shape == Shape::kNone) {
    return reply.empty() ? testing::AssertionSuccess()
                         : testing::AssertionFailure() << "a command answered " << reply;
  }
  // Blocks are checked whole before the generic termination test, since their data may itself
  // contain line feeds.
  if (shape == Shape::kBlock) {
    return is_block(reply) ? testing::AssertionSuccess()
                           : testing::AssertionFailure() << "no block: " << reply.substr(0, 40);
  }
  if (reply.empty() || reply.back() != '\n') {
    return testing::AssertionFailure() << "no terminated reply: '" << reply << "'";
  }
  // The line feed is stripped so that field splitting and text comparisons see only the reply
  // body.
  const std::string text = reply.substr(0, reply.size() - 1);
  const auto fields = reply_fields(text);
  // Any CR or LF left inside the body means more than one line, which fails every shape below.
  bool ok = text.find_first_of("\r\n") == std::string::npos;
  switch (shape) {
    case Shape::kIdentity: ok = ok && fields.size() == 4; break;
    // A leading quote fails because text replies are read unquoted.
    case Shape::kText: ok = ok && !text.empty() && text.front() != '"'; break;
    case Shape::kInteger: ok = ok && std::regex_match(text, kIntegerForm); break;
    case Shape::kNumber: ok = ok && is_number(text); break;
    case Shape::kOneZero: ok = ok && (text == "1" || text == "0"); break;
    case Shape::kOnOff: ok = ok && (text == "ON" || text == "OFF"); break;
    case Shape::kMode: ok = ok && (text == "OSC" || text == "EYE" || text == "TDR"); break;
    case Shape::kError:
      // A signed integer, a comma, then a quoted message with no quotes or commas inside, which
      // keeps the reply at exactly two fields when split.
      ok = ok && std::regex_match(text, std::regex(R"(-?[0-9]+,"[^",]*")"));
      break;
    case Shape::kMeasurement:
      // One numeric field, or, with result codes on, a second field holding an integer from 0 to
      // 28; with codes on, '1.5E-3,0' passes and '1.5E-3' fails.
      ok = ok && fields.size() == (codes ? 2u : 1u) && is_number(fields[0]);
      if (ok && codes) {
        ok = std::regex_match(fields[1], kIntegerForm) && std::stoi(fields[1]) >= 0 &&
             std::stoi(fields[1]) <= 28;
      }
      break;
    case Shape::kPreamble:
      // At least 13 fields are required. Each index is bounds-checked before it is read, so a
      // short reply fails instead of reading past the vector.
      ok = ok && fields.size() >= 13;
      for (std::size_t i : {2u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u}) {
        ok = ok && i < fields.size() && is_number(fields[i]);
      }
      // Fields 2, 6 and 9 must also be plain integers, so '2048' passes and '2048.0' fails.
      for (std::size_t i : {2u, 6u, 9u}) {  // read as integers
        ok = ok && i < fields.size() && std::regex_match(fields[i], kIntegerForm);
      }
      break;
    case Shape::kNone:
    case Shape::kBlock: break;
  }
  return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << "reply '" << text << "'";
}

// Queries the error queue and returns its reply, line feed included; it is used only as the
// failure message when the event status is not zero.
std::string without_errors(Instrument47310& scope) {
  scope.write(":SYST:ERR?");
  return scope.take_output();
}

TEST(vocabulary_test, every_server_text_is_taken_and_answered_in_the_shape_it_is_read) {
  // Every row runs twice, with measurement result codes off and on, since that switch changes the
  // measurement shape.
  for (const bool codes : {false, true}) {
    for (const auto& row : kRows) {
      SCOPED_TRACE(testing::Message() << "id " << row.id << " '" << row.text << "' mode "
                                      << row.mode << (codes ? " with result codes" : ""));
      // A new instrument per row keeps the commands and errors of one row out of the next.
      Instrument47310 scope(instrument(row.mode, "A.04.00"));
      // Sent first so that the setup and the row run under the result-code setting the shape check
      // assumes.
      scope.write(codes ? ":MEAS:SEND ON" : ":MEAS:SEND OFF");
      if (*row.setup) scope.write(row.setup);
      std::string text = row.text;
      // For the <setup> row, the instrument's own settings block is fetched and spliced into the
      // text, so the command is given a block the instrument produced.
      if (const auto at = text.find("<setup>"); at != std::string::npos) {
        scope.write(":SYST:SET?");
        auto block = scope.take_output();
        // Only the reply terminator is dropped, leaving the block header and data intact.
        block.pop_back();
        // 7 is the length of '<setup>'.
        text.replace(at, 7, block);
      }
      // A zero event status before sending shows the result-code switch and setup were accepted,
      // so a later error belongs to the row's own text.
      ASSERT_EQ(scope.event_status(), 0) << without_errors(scope);
      scope.write(text);
      EXPECT_TRUE(has_shape(scope.take_output(), row.shape, codes));
      // Zero afterwards shows the text raised no error; on failure the error queue's reply is
      // printed.
      EXPECT_EQ(scope.event_status(), 0) << without_errors(scope);
    }
  }
}

// A measurement made in the mode it belongs to has a value, not the no-data mark, unless
// the signal cannot give it.
TEST(vocabulary_test, measurements_in_their_own_mode_have_a_value) {
  // Only measurement rows are checked here, each once, with result codes on.
  for (const auto& row : kRows) {
    if (row.shape != Shape::kMeasurement) continue;
    SCOPED_TRACE(testing::Message() << "id " << row.id << " '" << row.text << "'");
    Instrument47310 scope(instrument(row.mode, "A.04.00"));
    // Result codes are turned on in the same message as the setup; rows without a setup send *WAI
    // as the second unit instead.
    scope.write(std::string(":MEAS:SEND ON;") + (*row.setup ? row.setup : "*WAI"));
    scope.write(row.text);
    const auto fields = reply_fields(scope.take_output());
    // With codes on, every measurement reply must split into a value and a code.
    ASSERT_EQ(fields.size(), 2u);
    // Rows marked with a code expect the no-data value and exactly that code, as for a falling
    // edge asked of a TDR step.
    if (row.no_data_code >= 0) {
      EXPECT_EQ(fields[0], "9.99999E+37");
      EXPECT_EQ(std::stoi(fields[1]), row.no_data_code);
      continue;
    }
    // Any other row must give a value other than the no-data mark.
    EXPECT_NE(fields[0], "9.99999E+37");
    EXPECT_LE(std::stoi(fields[1]), 3);  // correct, questionable or a bound
  }
}

}  // namespace
}  // namespace gpibsim
