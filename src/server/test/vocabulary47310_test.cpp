// Every text the automation server sends, as its command table gives it and with the
// arguments the server puts in, must be taken by the simulated 47310 without an error and
// answered in the shape the server parses.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "gpibsim/instrument.h"
#include "reply_fields.h"
#include "server/commands47310.h"

namespace gpibsim {
namespace {

using server::Chain;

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

// What the server fills into the table's text and appends to it.
struct Args {
  int channel = -1;              // "%d" (the module, with response)
  int response = -1;             // the second "%d"
  const char* text = nullptr;    // "%s"
  const char* tail = "";         // appended: a value, a source keyword, "<setup>" for a set-up block
};

constexpr Chain kSet = Chain::set;
constexpr Chain kQuery = Chain::query;

// One message the server sends: a command id, its set or query text and what goes in.
struct Sent {
  int id = 0;  // 0: nothing (the id has no text)
  Chain chain = kSet;
  Args args = {};
};

struct Row {
  int id;  // the server's command id
  Chain chain;
  Shape shape;
  Args args = {};
  const char* mode = "OSC";
  Sent setup = {};        // what a client would have sent before
  int no_data_code = -1;  // a measurement the signal cannot give: its result code
};

// The text the server sends: its command table's text, formatted and completed.
std::string server_text(const Sent& sent) {
  server::CCommands47310 table;
  const bool query = sent.chain == kQuery;
  const Args& a = sent.args;
  std::string text;
  if (a.text)
    text = query ? table.Query(sent.id, std::string_view(a.text)) : table.Command(sent.id, std::string_view(a.text));
  else if (a.response >= 0)
    text = table.Query(sent.id, a.channel, a.response);
  else if (a.channel >= 0)
    text = query ? table.Query(sent.id, std::int32_t{a.channel}) : table.Command(sent.id, std::int32_t{a.channel});
  else
    text = query ? table.Query(sent.id) : table.Command(sent.id);
  return text + a.tail;
}

std::string server_text(const Row& row) { return server_text(Sent{row.id, row.chain, row.args}); }

// Sends the setup of a row, if it has one.
void send_setup(Instrument47310& scope, const Row& row) {
  if (row.setup.id != 0) scope.write(server_text(row.setup));
}

const Sent kSystemError{3, kQuery};
const Sent kSetupQuery{13, kQuery};
const Sent kResultCodesOn{45, kSet, {.tail = "ON"}};
const Sent kResultCodesOff{45, kSet, {.tail = "OFF"}};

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

const Row kRows[] = {
    {1, kQuery, Shape::kIdentity},
    {2, kQuery, Shape::kText},
    {3, kQuery, Shape::kError},
    {4, kSet, Shape::kNone},
    {6, kSet, Shape::kInteger},
    {7, kSet, Shape::kNone},
    {9, kQuery, Shape::kInteger},
    {11, kQuery, Shape::kBlock},
    {13, kQuery, Shape::kBlock},
    {13, kSet, Shape::kNone, {.tail = "<setup>"}},
    {14, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {15, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {16, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {17, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {18, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {18, kQuery, Shape::kMeasurement, {.tail = "RESP1"}, "TDR"},
    {19, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN3"}}},
    {19, kQuery, Shape::kMeasurement, {.tail = "RESP3"}, "TDR", {}, 5},  // a step never falls
    {20, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {21, kQuery, Shape::kMeasurement, {.text = "DISP, DC, CHAN1"}},
    {22, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {23, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {24, kQuery, Shape::kMeasurement, {.text = "WATT, CHAN1"}},
    {24, kQuery, Shape::kMeasurement, {.text = "DEC, CHAN3"}},
    {25, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {26, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {27, kQuery, Shape::kMeasurement, {}, "EYE", {37, kSet, {.tail = "CHAN1"}}},
    {28, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {29, kSet, Shape::kNone},
    {30, kSet, Shape::kNone},
    {31, kSet, Shape::kNone},
    {32, kSet, Shape::kNone},
    {33, kSet, Shape::kNone},
    {35, kSet, Shape::kNone, {.tail = " 0"}},
    {35, kSet, Shape::kNone, {.tail = " 9"}},
    {36, kSet, Shape::kNone, {.tail = " 9"}, "OSC", {35, kSet, {.tail = " 9"}}},
    {37, kSet, Shape::kNone, {.tail = "CHAN2"}},
    {38, kSet, Shape::kNone, {.tail = " CHAN1"}},
    {38, kSet, Shape::kNone, {.tail = " RESP3"}, "TDR"},
    {39, kSet, Shape::kNone, {.tail = "2048"}},
    {39, kQuery, Shape::kInteger},
    {40, kQuery, Shape::kPreamble, {}, "OSC", {38, kSet, {.tail = " CHAN1"}}},
    {40, kQuery, Shape::kPreamble, {}, "TDR", {38, kSet, {.tail = " RESP1"}}},
    {41, kSet, Shape::kNone},
    {43, kSet, Shape::kNone, {.channel = 4, .tail = "ON"}},
    {43, kSet, Shape::kNone, {.channel = 2, .tail = "OFF"}},
    {43, kQuery, Shape::kOneZero, {.channel = 1}},
    {43, kQuery, Shape::kOneZero, {.channel = 4}},
    {44, kSet, Shape::kNone, {.tail = "MAIN"}},
    {44, kQuery, Shape::kText},
    {45, kSet, Shape::kNone, {.tail = "ON"}},
    {45, kSet, Shape::kNone, {.tail = "OFF"}},
    {45, kQuery, Shape::kOneZero},
    {46, kSet, Shape::kNone, {.tail = "OSC"}, "TDR"},
    {46, kSet, Shape::kNone, {.tail = "EYE"}},
    {46, kSet, Shape::kNone, {.tail = "TDR"}},
    {46, kQuery, Shape::kMode},
    {47, kQuery, Shape::kText, {.text = "LMOD"}},
    {47, kQuery, Shape::kText, {.text = "RMOD"}},
    {48, kQuery, Shape::kMeasurement, {.text = "DEC"}, "EYE"},
    {49, kQuery, Shape::kMeasurement, {.text = "TIME"}, "EYE"},
    {50, kQuery, Shape::kMeasurement, {}, "EYE"},
    {51, kQuery, Shape::kMeasurement, {}, "EYE"},
    {52, kQuery, Shape::kMeasurement, {}, "EYE"},
    {53, kQuery, Shape::kMeasurement, {}, "EYE"},
    {54, kQuery, Shape::kMeasurement, {}, "EYE"},
    {55, kSet, Shape::kNone, {.tail = " ON"}},
    {55, kQuery, Shape::kOnOff},
    {56, kSet, Shape::kNone, {.tail = " ON"}, "EYE"},
    {56, kQuery, Shape::kOneZero},
    {57, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {58, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {59, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {60, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {61, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {62, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {63, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {64, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {65, kQuery, Shape::kMeasurement, {}, "OSC", {55, kSet, {.tail = " ON"}}},
    {66, kQuery, Shape::kInteger, {}, "EYE", {56, kSet, {.tail = " ON"}}},
    {67, kQuery, Shape::kInteger, {}, "EYE", {56, kSet, {.tail = " ON"}}},
    {68, kQuery, Shape::kText},
    {69, kQuery, Shape::kText},
    {70, kQuery, Shape::kMeasurement, {.text = "DISP, AC, CHAN1"}},
    {71, kQuery, Shape::kMeasurement, {.text = "CYCL, DC, CHAN3"}},
    {72, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {73, kQuery, Shape::kMeasurement, {}, "OSC", {37, kSet, {.tail = "CHAN1"}}},
    {76, kQuery, Shape::kMeasurement, {}, "EYE"},
    {77, kQuery, Shape::kMeasurement, {}, "EYE", {37, kSet, {.tail = "CHAN1"}}},
    {79, kQuery, Shape::kMeasurement, {}, "EYE"},
    {80, kQuery, Shape::kMeasurement, {}, "EYE"},
    {81, kQuery, Shape::kMeasurement, {}, "EYE"},
    {82, kQuery, Shape::kNumber},
    {83, kQuery, Shape::kNumber},
    {84, kQuery, Shape::kNumber},
    {85, kQuery, Shape::kNumber},
    {86, kQuery, Shape::kNumber},
    {87, kQuery, Shape::kNumber},
    {88, kQuery, Shape::kNumber},
    {89, kQuery, Shape::kNumber},
    {90, kQuery, Shape::kNumber},
    {91, kQuery, Shape::kNumber},
    {92, kQuery, Shape::kNumber, {.channel = 1}},
    {93, kQuery, Shape::kNumber, {.channel = 4}},
    {94, kQuery, Shape::kText, {.text = "LMOD"}},
    {94, kQuery, Shape::kText, {.text = "RMOD"}},
    {95, kQuery, Shape::kText},
    {96, kQuery, Shape::kText},
    {97, kQuery, Shape::kText},
    {98, kQuery, Shape::kText},
    {99, kQuery, Shape::kText},
    {100, kQuery, Shape::kText},
    {101, kQuery, Shape::kMeasurement, {}, "EYE"},
    {102, kQuery, Shape::kMeasurement, {}, "EYE"},
    {103, kQuery, Shape::kNumber, {.channel = 2, .response = 1}, "TDR"},
    {104, kQuery, Shape::kNumber, {.channel = 4, .response = 3}, "TDR"},
    {105, kQuery, Shape::kNumber, {.channel = 2, .response = 2}, "TDR"},
    {106, kQuery, Shape::kNumber, {.channel = 4, .response = 4}, "TDR"},
    {107, kQuery, Shape::kNumber, {.channel = 2, .response = 1}, "TDR"},
    {108, kQuery, Shape::kText, {.channel = 2}, "TDR"},
    {108, kQuery, Shape::kText, {.channel = 4}, "TDR"},
    {109, kQuery, Shape::kOneZero, {.channel = 2, .response = 1}, "TDR"},
    {109, kQuery, Shape::kOneZero, {.channel = 4, .response = 3}, "TDR"},
    {110, kQuery, Shape::kText},
    {111, kQuery, Shape::kText},
    {112, kQuery, Shape::kBlock},
};

const std::regex kNumberForm(R"([-+]?[0-9]+(\.[0-9]*)?([Ee][-+]?[0-9]+)?)");
const std::regex kIntegerForm(R"([-+]?[0-9]+)");

bool is_number(const std::string& text) { return std::regex_match(text, kNumberForm); }

using test_support::reply_fields;

// A complete definite-length block and nothing after it but the line feed.
bool is_block(const std::string& reply) {
  if (reply.size() < 3 || reply[0] != '#' || reply[1] < '1' || reply[1] > '9') return false;
  const auto digits = static_cast<std::size_t>(reply[1] - '0');
  if (reply.size() < 2 + digits) return false;
  const auto length = reply.substr(2, digits);
  if (!std::regex_match(length, kIntegerForm)) return false;
  return reply.size() == 2 + digits + std::stoul(length) + 1 && reply.back() == '\n';
}

// Whether reply (line feed included) has the shape; explains why not.
testing::AssertionResult has_shape(const std::string& reply, Shape shape, bool codes) {
  if (shape == Shape::kNone) {
    return reply.empty() ? testing::AssertionSuccess()
                         : testing::AssertionFailure() << "a command answered " << reply;
  }
  if (shape == Shape::kBlock) {
    return is_block(reply) ? testing::AssertionSuccess()
                           : testing::AssertionFailure() << "no block: " << reply.substr(0, 40);
  }
  if (reply.empty() || reply.back() != '\n') {
    return testing::AssertionFailure() << "no terminated reply: '" << reply << "'";
  }
  const std::string text = reply.substr(0, reply.size() - 1);
  const auto fields = reply_fields(text);
  bool ok = text.find_first_of("\r\n") == std::string::npos;
  switch (shape) {
    case Shape::kIdentity: ok = ok && fields.size() == 4; break;
    case Shape::kText: ok = ok && !text.empty() && text.front() != '"'; break;
    case Shape::kInteger: ok = ok && std::regex_match(text, kIntegerForm); break;
    case Shape::kNumber: ok = ok && is_number(text); break;
    case Shape::kOneZero: ok = ok && (text == "1" || text == "0"); break;
    case Shape::kOnOff: ok = ok && (text == "ON" || text == "OFF"); break;
    case Shape::kMode: ok = ok && (text == "OSC" || text == "EYE" || text == "TDR"); break;
    case Shape::kError:
      ok = ok && std::regex_match(text, std::regex(R"(-?[0-9]+,"[^",]*")"));
      break;
    case Shape::kMeasurement:
      ok = ok && fields.size() == (codes ? 2u : 1u) && is_number(fields[0]);
      if (ok && codes) {
        ok = std::regex_match(fields[1], kIntegerForm) && std::stoi(fields[1]) >= 0 &&
             std::stoi(fields[1]) <= 28;
      }
      break;
    case Shape::kPreamble:
      ok = ok && fields.size() >= 13;
      for (std::size_t i : {2u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u}) {
        ok = ok && i < fields.size() && is_number(fields[i]);
      }
      for (std::size_t i : {2u, 6u, 9u}) {  // read as integers
        ok = ok && i < fields.size() && std::regex_match(fields[i], kIntegerForm);
      }
      break;
    case Shape::kNone:
    case Shape::kBlock: break;
  }
  return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << "reply '" << text << "'";
}

std::string without_errors(Instrument47310& scope) {
  scope.write(server_text(kSystemError));
  return scope.take_output();
}

TEST(vocabulary47310_test, every_server_text_is_taken_and_answered_in_the_shape_it_is_read) {
  for (const bool codes : {false, true}) {
    for (const auto& row : kRows) {
      std::string text = server_text(row);
      SCOPED_TRACE(testing::Message() << "id " << row.id << " '" << text << "' mode " << row.mode
                                      << (codes ? " with result codes" : ""));
      Instrument47310 scope(instrument(row.mode, "A.04.00"));
      scope.write(server_text(codes ? kResultCodesOn : kResultCodesOff));
      send_setup(scope, row);
      if (const auto at = text.find("<setup>"); at != std::string::npos) {
        scope.write(server_text(kSetupQuery));
        auto block = scope.take_output();
        block.pop_back();
        text.replace(at, 7, block);
      }
      ASSERT_EQ(scope.event_status(), 0) << without_errors(scope);
      scope.write(text);
      EXPECT_TRUE(has_shape(scope.take_output(), row.shape, codes));
      EXPECT_EQ(scope.event_status(), 0) << without_errors(scope);
    }
  }
}

// A measurement made in the mode it belongs to has a value, not the no-data mark, unless
// the signal cannot give it.
TEST(vocabulary47310_test, measurements_in_their_own_mode_have_a_value) {
  for (const auto& row : kRows) {
    if (row.shape != Shape::kMeasurement) continue;
    const std::string text = server_text(row);
    SCOPED_TRACE(testing::Message() << "id " << row.id << " '" << text << "'");
    Instrument47310 scope(instrument(row.mode, "A.04.00"));
    scope.write(server_text(kResultCodesOn));
    send_setup(scope, row);
    scope.write(text);
    const auto fields = reply_fields(scope.take_output());
    ASSERT_EQ(fields.size(), 2u);
    if (row.no_data_code >= 0) {
      EXPECT_EQ(fields[0], "9.99999E+37");
      EXPECT_EQ(std::stoi(fields[1]), row.no_data_code);
      continue;
    }
    EXPECT_NE(fields[0], "9.99999E+37");
    EXPECT_LE(std::stoi(fields[1]), 3);  // correct, questionable or a bound
  }
}

}  // namespace
}  // namespace gpibsim
