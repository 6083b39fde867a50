/*
 * Drives the simulated instrument only through its message interface. Each test writes program
 * messages and reads replies, the error queue, the event status and the status byte, just as a bus
 * controller would. Small helpers strip terminators, unpack definite-length blocks and rescale
 * waveform data from the preamble. A giflib reader checks screen dumps. The tests cover parsing
 * and status reporting, set-up save and recall, the determinism of acquired records, and the
 * measurements in each mode.
 */
#include "gpibsim/instrument.h"

#include "reply_fields.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace gpibsim {
namespace {

// One query: the reply without its line feed.
std::string ask(Instrument47310& scope, std::string_view query) {
  scope.write(query);
  std::string reply = scope.take_output();
  // Every reply ends in one line feed. Dropping it lets the replies compare with plain strings.
  if (!reply.empty() && reply.back() == '\n') reply.pop_back();
  return reply;
}

using test_support::reply_fields;

// The bytes of a definite-length block reply ("#<n><len><bytes>\n").
std::string block_bytes(const std::string& reply) {
  EXPECT_GE(reply.size(), 3u);
  EXPECT_EQ(reply[0], '#');
  // The single digit after '#' gives how many length digits follow. For "#15hello\n" that is 1
  // digit, length 5, and a total of 2 + 1 + 5 + 1 = 9 bytes.
  const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
  const std::size_t length = std::stoul(reply.substr(2, digits));
  EXPECT_EQ(reply.size(), 2 + digits + length + 1);
  EXPECT_EQ(reply.back(), '\n');
  return reply.substr(2 + digits, length);
}

struct Waveform {
  std::vector<std::string> preamble;
  std::vector<double> values;
  double y_increment = 0;
};

// The trace read as the server reads it: source, format, preamble, data, then scaled.
Waveform read_waveform(Instrument47310& scope, std::string_view source) {
  scope.write(std::string(":WAV:SOUR  ") + std::string(source));
  scope.write(":WAV:FORM WORD");
  Waveform w;
  w.preamble = reply_fields(ask(scope, ":WAV:PRE?"));
  scope.write(":WAV:DATA?");
  const std::string data = block_bytes(scope.take_output());
  // Preamble fields used here: 2 is the point count, and 7, 8 and 9 are y increment, origin and
  // reference. Two bytes per point are expected in WORD format.
  const long points = std::stol(w.preamble.at(2));
  EXPECT_EQ(data.size(), static_cast<std::size_t>(points) * 2);
  w.y_increment = std::stod(w.preamble.at(7));
  const double y_origin = std::stod(w.preamble.at(8));
  const double y_reference = std::stod(w.preamble.at(9));
  // Each point is a big-endian signed 16-bit code. For example, the bytes 0x4E 0x20 give 20000,
  // which is 0.25 V at the default 1.25e-5 V per code.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto raw = static_cast<std::int16_t>((static_cast<unsigned char>(data[i]) << 8) |
                                               static_cast<unsigned char>(data[i + 1]));
    w.values.push_back((raw - y_reference) * w.y_increment + y_origin);
  }
  return w;
}

InstrumentConfig two_channels() {
  InstrumentConfig c;
  // Both left-slot channels start displayed. By default only channel 1 is on, as the channel-2
  // tests below show.
  c.channels = {1, 2};
  return c;
}

InstrumentConfig tdr_instrument() {
  InstrumentConfig c;
  // Fits a TDR module in the left slot and starts in TDR mode. The right slot stays empty.
  c.left_module = "47354A";
  c.mode = "TDR";
  return c;
}

TEST(instrument_test, identification_options_and_self_test) {
  InstrumentConfig config;
  config.options = "001,UHS";
  Instrument47310 scope(config);
  EXPECT_EQ(ask(scope, "*IDN?"), "Corvane Technologies,47310B,US40010101,A.04.00");
  EXPECT_EQ(ask(scope, "*opt?"), "001,UHS");
  EXPECT_EQ(ask(scope, "*TST?"), "0");
  Instrument47310 bare({});
  // "0" is the reply when no options are configured. The empty right slot answers "Not Present" to
  // both model and serial queries.
  EXPECT_EQ(ask(bare, "*OPT?"), "0");
  EXPECT_EQ(ask(bare, ":MOD? LMOD"), "47381A");
  EXPECT_EQ(ask(bare, ":MOD? RMOD"), "Not Present");
  EXPECT_EQ(ask(bare, ":SER? RMOD"), "Not Present");
}

TEST(instrument_test, undefined_header_reaches_error_queue_and_event_status) {
  Instrument47310 scope({});
  scope.write(":FOO:BAR 1");
  // An erroring command queues no reply. Its only traces are the error entry and bit 5 of the
  // event register.
  EXPECT_FALSE(scope.output_pending());
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "-113,\"Undefined header\"");
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(ask(scope, "*ESR?"), "32");
  // The event register clears on the read, so a second read returns 0.
  EXPECT_EQ(ask(scope, "*ESR?"), "0");
}

TEST(instrument_test, bad_input_gives_its_scpi_error_and_event_bit) {
  struct Case {
    std::string message;
    std::string error;
    int esr;
  };
  // Each case runs on a fresh instrument. Syntax and header errors (-1xx) set the command-error
  // bit 0x20, and errors in a value or the state (-2xx) set the execution-error bit 0x10.
  const Case cases[] = {
      {"*IDN", "-113", 0x20},                 // query-only header as a command
      {":AUT?", "-113", 0x20},                // command-only header as a query
      {":CHAN1:DISP", "-109", 0x20},
      {":CHAN1:DISP ON,OFF", "-108", 0x20},
      {":CHAN1:DISP MAYBE", "-224", 0x10},
      {":CHAN7:DISP ON", "-114", 0x20},
      {":CHAN3:DISP ON", "-241", 0x10},       // right slot is empty
      {":ACQ:POIN 1e300", "-222", 0x10},
      {":ACQ:POIN 1e999", "-222", 0x10},
      {":ACQ:POIN NAN", "-104", 0x20},
      {":ACQ:POIN 10", "-222", 0x10},
      {":CHAN1:SCAL -inf", "-104", 0x20},
      {":SYST:SET #9", "-161", 0x20},
      {":SYST:SET #215abc", "-161", 0x20},
      {":SYST:SET #15hello", "-224", 0x10},   // well framed, not a set-up
      {":SYST:SET \"text\"", "-161", 0x20},
      {"*SAV 10", "-222", 0x10},
      {"*RCL 3", "-221", 0x10},               // nothing saved there
      {":WAV:SOUR CHAN9", "-224", 0x10},
      {"*ESE 300", "-222", 0x10},
      {":TDR2:STIM?", "-241", 0x10},          // no TDR module
      {":MTES:TITL \"a,b\"", "-224", 0x10},
      {":SYST:MODE XYZ", "-224", 0x10},
      {":MEAS:VRMS? DISP, XX, CHAN1", "-224", 0x10},
  };
  for (const auto& c : cases) {
    Instrument47310 scope({});
    scope.write(c.message);
    EXPECT_FALSE(scope.output_pending()) << c.message;
    const auto error = ask(scope, ":SYST:ERR?");
    EXPECT_EQ(error.substr(0, error.find(',')), c.error) << c.message << " -> " << error;
    EXPECT_EQ(ask(scope, "*ESR?"), std::to_string(c.esr)) << c.message;
  }
}

TEST(instrument_test, unread_reply_is_discarded_by_the_next_message) {
  Instrument47310 scope({});
  scope.write("*IDN?");
  EXPECT_TRUE(scope.output_pending());
  // Writing a new message while a reply is unread discards that reply and sets the query-error bit
  // 0x04.
  EXPECT_EQ(ask(scope, "*ESR?"), "4");  // query error from the interruption
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "-410,\"Query INTERRUPTED\"");
}

TEST(instrument_test, error_queue_is_bounded_and_marks_the_overflow) {
  Instrument47310 scope({});
  // Forty errors exceed the queue. Only the first kErrorQueueSize - 1 survive, and the last slot
  // reports the overflow.
  for (int i = 0; i < 40; ++i) scope.write(":NOPE");
  for (std::size_t i = 1; i < kErrorQueueSize; ++i) {
    EXPECT_EQ(ask(scope, ":SYST:ERR?"), "-113,\"Undefined header\"");
  }
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "-350,\"Queue overflow\"");
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "0,\"No error\"");
}

TEST(instrument_test, status_byte_summarises_output_events_and_service_request) {
  Instrument47310 scope({});
  scope.write(":NOPE");
  // Enables power on cleared: the error is in the register but not in the status byte.
  EXPECT_EQ(scope.status_byte(), 0);
  EXPECT_EQ(scope.event_status(), 0x20);
  scope.write("*ESE 32");
  // The error's bit is now enabled, so ESB (0x20) appears. MSS still needs the matching
  // service-request enable.
  EXPECT_EQ(scope.status_byte(), 0x20);
  scope.write("*SRE 32");
  EXPECT_EQ(scope.status_byte(), 0x60);
  scope.write("*IDN?");
  // The unread identification reply adds MAV (0x10) to ESB and MSS.
  EXPECT_EQ(scope.status_byte(), 0x70);
  scope.take_output();
  scope.write("*CLS");
  EXPECT_EQ(scope.status_byte(), 0);
  // *CLS cleared the events and the output, but both enables keep their values.
  EXPECT_EQ(ask(scope, "*ESE?;*SRE?"), "32;32");
  scope.raise_event_status(0x01);
  EXPECT_EQ(ask(scope, "*ESR?"), "1");
  scope.write("*IDN?");
  // device_clear() drops the pending reply without the interruption error that a new message would
  // raise.
  scope.device_clear();
  EXPECT_FALSE(scope.output_pending());
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "0,\"No error\"");
}

TEST(instrument_test, semicolons_join_commands_and_continue_the_header_path) {
  Instrument47310 scope({});
  // One reply line joins the answers of the message's queries with semicolons. The absolute path
  // ":chan2" also shows that headers are case-insensitive.
  EXPECT_EQ(ask(scope, ":CHAN2:DISP ON;:chan2:disp?;*ESR?"), "1;0");
  // After ":CHANNEL1:SCALE", the bare OFFS and SCAL? resolve under CHAN1. Long and short forms are
  // interchangeable.
  EXPECT_EQ(ask(scope, ":CHANNEL1:SCALE 0.2;OFFS 0.05;SCAL?;:CHAN1:OFFSET?"),
            "2.000000000000E-01;5.000000000000E-02");
  // A command error ends the message: the query after it is not answered.
  EXPECT_EQ(ask(scope, "*IDN?;:NOPE;*OPT?"), "Corvane Technologies,47310B,US40010101,A.04.00");
  // Empty message units are ignored without error and give no reply.
  EXPECT_EQ(ask(scope, "  ;;"), "");
  EXPECT_FALSE(scope.output_pending());
}

TEST(instrument_test, setup_block_round_trips_and_a_bad_block_changes_nothing) {
  Instrument47310 scope({});
  scope.write(":SYST:SET?");
  const std::string saved = scope.take_output();
  // Dropping the final line feed leaves the block exactly as a ":SYST:SET" argument needs it.
  const std::string block = saved.substr(0, saved.size() - 1);
  // A final line feed in the block could be taken for the message terminator.
  ASSERT_NE(block_bytes(saved).back(), '\n');

  scope.write(":SYST:MODE EYE;:CHAN2:DISP ON;:CHAN1:SCAL 0.5;:HIST:MODE ON;:MEAS:SEND ON");
  scope.write(":SYST:SET?");
  const std::string changed = scope.take_output();
  EXPECT_NE(changed, saved);

  scope.write(":SYST:SET " + block);
  EXPECT_EQ(ask(scope, ":SYST:ERR?"), "0,\"No error\"");
  scope.write(":SYST:SET?");
  EXPECT_EQ(scope.take_output(), saved);

  std::string corrupt = block;
  // "MODE=" is five characters, so this turns the stored mode into "XSC". The block stays well
  // framed but no longer parses as a set-up.
  corrupt[corrupt.find("MODE=OSC") + 5] = 'X';
  scope.write(":SYST:SET " + corrupt);
  EXPECT_EQ(ask(scope, ":SYST:ERR?").substr(0, 4), "-224");
  scope.write(":SYST:SET?");
  // The rejected block left the whole set-up as it was, including the earlier lines that were
  // still valid.
  EXPECT_EQ(scope.take_output(), saved);
}

TEST(instrument_test, stored_states_recall_what_was_saved) {
  Instrument47310 scope(two_channels());
  // Slot 0 keeps the configured power-on state, and slot 9 keeps the changed channel scale and
  // timebase.
  scope.write("*SAV 0;:CHAN1:SCAL 0.05;:TIM:SCAL 2E-9;*SAV 9");
  scope.write(":CHAN2:DISP OFF;:SYST:MODE EYE");
  scope.write("*RCL 9");
  // Recalling 9 undoes the later display and mode changes as well, since a slot holds the whole
  // set-up.
  EXPECT_EQ(ask(scope, ":CHAN1:SCAL?;:TIM:SCAL? TIME;:CHAN2:DISP?;:SYST:MODE?"),
            "5.000000000000E-02;2.000000000000E-09;1;OSC");
  scope.write("*RCL 0");
  EXPECT_EQ(ask(scope, ":CHAN1:SCAL?"), "1.000000000000E-01");
  scope.write(":SYST:MODE TDR;*RST");
  // *RST restores the configured state: channel 2 is on again because this instrument was
  // configured with two channels.
  EXPECT_EQ(ask(scope, ":SYST:MODE?;:CHAN2:DISP?"), "OSC;1");
}

// The exchange the measurement server makes for VPP on channel 1, then the trace it
// would read: value, result code and samples agree.
TEST(instrument_test, channel_measurement_agrees_with_the_waveform_it_was_made_on) {
  Instrument47310 scope({});
  EXPECT_EQ(ask(scope, ":MOD? LMOD"), "47381A");
  EXPECT_EQ(ask(scope, ":CHAN1:DISP? "), "1");
  EXPECT_EQ(ask(scope, ":MEAS:SEND?"), "0");
  scope.write(":MEAS:SEND ON");
  scope.write(":MEAS:SOUR CHAN1");
  // With result codes on, each measurement reply is the value plus a code, and "0" means a valid
  // result.
  const auto vpp = reply_fields(ask(scope, ":MEAS:VPP? "));
  const auto vmax = reply_fields(ask(scope, ":MEAS:VMAX? "));
  const auto vmin = reply_fields(ask(scope, ":MEAS:VMIN? "));
  scope.write(":MEAS:SEND OFF");
  ASSERT_EQ(vpp.size(), 2u);
  EXPECT_EQ(vpp[1], "0");
  EXPECT_EQ(ask(scope, "*ESR?"), "0");

  const Waveform w = read_waveform(scope, "CHAN1");
  ASSERT_EQ(w.values.size(), 4096u);
  const auto [lo, hi] = std::minmax_element(w.values.begin(), w.values.end());
  // One code step of tolerance: the measurements and the waveform come from the same record.
  EXPECT_NEAR(std::stod(vpp[0]), *hi - *lo, w.y_increment);
  EXPECT_NEAR(std::stod(vmax[0]), *hi, w.y_increment);
  EXPECT_NEAR(std::stod(vmin[0]), *lo, w.y_increment);
  // Channel 1 swings between about -0.15 V and 0.25 V, so a correct record spans more than 0.3 V.
  EXPECT_GT(*hi - *lo, 0.3);
  EXPECT_EQ(reply_fields(ask(scope, ":MEAS:VPP? ")).size(), 1u);  // result codes off again
}

TEST(instrument_test, preamble_describes_the_record) {
  Instrument47310 scope({});
  const Waveform w = read_waveform(scope, "CHAN1");
  ASSERT_GE(w.preamble.size(), 13u);
  EXPECT_EQ(w.preamble[0], "2");  // WORD
  EXPECT_EQ(std::stol(w.preamble[2]), 4096);
  const double x_increment = std::stod(w.preamble[4]);
  const double x_range = std::stod(w.preamble[11]);
  // Fields 4 and 11 are the sample spacing and the displayed time range, so 4096 samples cover
  // exactly the screen.
  EXPECT_NEAR(x_range / x_increment, 4096.0, 1e-6);  // the record fills the screen
  // The record starts at the left screen edge: field 5 (the x origin) equals field 12 (the display
  // origin).
  EXPECT_DOUBLE_EQ(std::stod(w.preamble[5]), std::stod(w.preamble[12]));
  EXPECT_EQ(ask(scope, ":WAV:POIN?"), "4096");
  EXPECT_EQ(ask(scope, ":WAV:XUN?;:WAV:YUN?"), "SECOND;VOLT");
}

TEST(instrument_test, record_stays_until_the_next_acquisition) {
  Instrument47310 scope({});
  scope.write(":WAV:DATA?");
  const auto first = scope.take_output();
  // Neither a measurement nor a data query takes a new acquisition, so the stored record is sent
  // again unchanged.
  scope.write(":MEAS:VPP?;:WAV:DATA?");  // measuring does not acquire
  scope.take_output();
  scope.write(":WAV:DATA?");
  EXPECT_EQ(scope.take_output(), first);
  scope.write(":DIG");
  scope.write(":WAV:DATA?");
  const auto second = scope.take_output();
  EXPECT_NE(second, first);
  EXPECT_EQ(second.size(), first.size());
  // Both :DIG and a bus trigger start a new acquisition. The point count stays the same while the
  // data change.
  scope.trigger();
  scope.write(":WAV:DATA?");
  EXPECT_NE(scope.take_output(), second);

  // A fresh instrument with the same configuration produces a first record identical, byte for
  // byte, to that of the first instrument.
  Instrument47310 twin({});  // same seed, same acquisition: the same record
  twin.write(":WAV:DATA?");
  EXPECT_EQ(twin.take_output(), first);
}

TEST(instrument_test, channel_that_is_off_measures_no_data) {
  Instrument47310 scope({});
  EXPECT_EQ(ask(scope, ":CHAN2:DISP?"), "0");
  // 9.99999E+37 is the value reported for a source with no data, both with and without result
  // codes.
  EXPECT_EQ(ask(scope, ":MEAS:VPP? CHAN2"), "9.99999E+37");
  EXPECT_EQ(ask(scope, ":MEAS:SEND ON;:MEAS:SOUR CHAN2;:MEAS:PER? "), "9.99999E+37,19");
  const auto pre = reply_fields(ask(scope, ":WAV:SOUR CHAN2;:WAV:PRE?"));
  EXPECT_EQ(pre.at(2), "0");
  // An empty block is "#1" followed by the length 0.
  EXPECT_EQ(ask(scope, ":WAV:DATA?"), "#10");
}

TEST(instrument_test, oscilloscope_timing_measurements) {
  Instrument47310 scope(two_channels());
  scope.write(":MEAS:SEND ON");
  struct Case {
    const char* query;
    double expected;
    double tolerance;
  };
  // The channel 1 pattern has a 2 ns symbol, so the period is 4 ns and the frequency 250 MHz. The
  // amplitude is 0.25 - (-0.15) = 0.4 V, and a symmetric square wave of that swing has an AC rms
  // of 0.2 V.
  const Case cases[] = {
      {":MEAS:PER? CHAN1", 4e-9, 0.05e-9},      {":MEAS:FREQ? CHAN1", 250e6, 5e6},
      {":MEAS:DUTY? CHAN1", 50.0, 2.0},         {":MEAS:PWID? CHAN2", 1.25e-9, 0.05e-9},
      {":MEAS:RIS? CHAN1", 60e-12, 15e-12},     {":MEAS:FALL? CHAN1", 60e-12, 15e-12},
      {":MEAS:VTOP? CHAN1", 0.25, 0.01},        {":MEAS:VBASE? CHAN1", -0.15, 0.01},
      {":MEAS:VAMP? CHAN1", 0.40, 0.02},        {":MEAS:OVER? CHAN1", 5.0, 5.0},
      {":MEAS:VRMS? DISP, AC, CHAN1", 0.2, 0.02},
  };
  for (const auto& c : cases) {
    const auto reply = reply_fields(ask(scope, c.query));
    ASSERT_EQ(reply.size(), 2u) << c.query;
    EXPECT_EQ(reply[1], "0") << c.query;
    EXPECT_NEAR(std::stod(reply[0]), c.expected, c.tolerance) << c.query;
  }
  // The same request, once for a cycle: a square wave's AC rms hardly differs.
  const double cycle = std::stod(reply_fields(ask(scope, ":MEAS:VRMS? CYCL, AC, CHAN1"))[0]);
  EXPECT_NEAR(cycle, 0.2, 0.02);
  const auto power = reply_fields(ask(scope, ":MEAS:APOW? DEC, CHAN1 "));
  EXPECT_EQ(power[1], "0");
}

TEST(instrument_test, eye_mode_measures_the_eye) {
  Instrument47310 scope({});
  scope.write(":SYST:MODE EYE;:MEAS:SEND ON");
  EXPECT_EQ(ask(scope, ":SYST:MODE?"), "EYE");
  struct Case {
    const char* query;
    double min;
    double max;
  };
  const Case cases[] = {
      {":MEAS:CGR:BITR?", 2.45e9, 2.52e9},   {":MEAS:CGR:CROS?", 35, 65},
      {":MEAS:CGR:OLEVEL?", 0.30, 0.34},      {":MEAS:CGR:ZLEVEL?", 0.0, 0.04},
      {":MEAS:CGR:AMPL?", 0.27, 0.33},        {":MEAS:CGR:EHE?", 0.2, 0.3},
      {":MEAS:CGR:JITT? RMS", 1e-12, 8e-12},  {":MEAS:CGR:JITT? PP", 5e-12, 40e-12},
      {":MEAS:CGR:EWID? TIME", 300e-12, 400e-12}, {":MEAS:CGR:EWID? RAT", 0.75, 1.0},
      {":MEAS:CGR:ERAT? RAT", 5, 40},        {":MEAS:CGR:ESN?", 10, 100},
      {":MEAS:CGR:DCD? TIME", 0, 10e-12},    {":MEAS:RIS?", 40e-12, 100e-12},
  };
  for (const auto& c : cases) {
    const auto reply = reply_fields(ask(scope, c.query));
    ASSERT_EQ(reply.size(), 2u) << c.query;
    EXPECT_EQ(reply[1], "0") << c.query;
    const double v = std::stod(reply[0]);
    EXPECT_GE(v, c.min) << c.query;
    EXPECT_LE(v, c.max) << c.query;
  }
  // The eye record runs on past the screen; the preamble says how much of it is shown.
  const Waveform w = read_waveform(scope, "CHAN1");
  // Display range over sample spacing gives the number of samples on screen, which is fewer than
  // the eye record holds.
  const double shown = std::stod(w.preamble.at(11)) / std::stod(w.preamble.at(4));
  EXPECT_LT(shown, static_cast<double>(w.values.size()));
  // Pulse measurements do not apply to an eye.
  EXPECT_EQ(ask(scope, ":MEAS:PER?"), "9.99999E+37,18");
}

TEST(instrument_test, tdr_mode_step_and_responses) {
  Instrument47310 scope(tdr_instrument());
  EXPECT_EQ(ask(scope, ":SYST:MODE?"), "TDR");
  EXPECT_EQ(ask(scope, ":TDR2:STIM?"), "ON1");
  EXPECT_EQ(ask(scope, ":TDR2:RESP1?;:TDR2:RESP2?"), "1;0");
  // The query fails with no reply, so ask() returns an empty string and the error is read next.
  EXPECT_EQ(ask(scope, ":TDR4:RESP3?").size(), 0u);  // right slot holds no TDR module
  EXPECT_EQ(ask(scope, ":SYST:ERR?").substr(0, 4), "-241");
  EXPECT_EQ(ask(scope, ":TDR2:RESP3?").size(), 0u);  // response 3 is the right module's
  EXPECT_EQ(ask(scope, ":SYST:ERR?").substr(0, 4), "-114");

  const double response_rise = std::stod(ask(scope, ":MEAS:RIS? RESP1"));
  EXPECT_NEAR(response_rise, std::stod(ask(scope, ":TDR2:RESP1:RIS?")), 10e-12);
  const double step = std::stod(ask(scope, ":MEAS:VAMP? CHAN1"));
  // The incident step of the left module's first channel is about 0.2 V.
  EXPECT_NEAR(step, 0.2, 0.03);
  EXPECT_EQ(ask(scope, ":TDR2:RESP1:HOR:RANG?"), ask(scope, ":TIM:SCAL? TIME"));

  // No stimulus: a flat line without edges.
  scope.write(":TDR2:STIM OFF");
  // With the stimulus off, channel 1 shows no edge, so the rise time is invalid and carries a
  // non-zero result code.
  EXPECT_EQ(ask(scope, ":MEAS:SEND ON;:MEAS:RIS? CHAN1"), "9.99999E+37,5");
  scope.write(":TDR2:STIM ONBOTH");
  EXPECT_EQ(ask(scope, ":TDR2:STIM?"), "ONBOTH");

  const Waveform w = read_waveform(scope, "RESP1");
  EXPECT_EQ(w.values.size(), 4096u);
  scope.write(":SYST:MODE OSC");
  // In oscilloscope mode a response has no data, so the preamble reports WORD format and a point
  // count of 0.
  EXPECT_EQ(ask(scope, ":WAV:SOUR RESP1;:WAV:PRE?").substr(0, 6), "2,1,0,");
}

TEST(instrument_test, histogram_mask_test_and_markers) {
  Instrument47310 scope({});
  EXPECT_EQ(ask(scope, ":MEAS:HIST:HITS?"), "9.99999E+37");
  scope.write(":HIST:MODE ON;:HIST:AXIS VERT;:HIST:WIND:SOUR CHAN1");
  EXPECT_EQ(ask(scope, ":HIST:MODE?;:HIST:AXIS?;:HIST:WIND:SOUR?"), "ON;VERT;CHAN1");
  // Histogram hits count every sample of the 4096-point record.
  EXPECT_DOUBLE_EQ(std::stod(ask(scope, ":MEAS:HIST:HITS?")), 4096.0);
  EXPECT_NEAR(std::stod(ask(scope, ":MEAS:HIST:MEAN?")), std::stod(ask(scope, ":MEAS:VAV? CHAN1")),
              1e-6);
  EXPECT_NEAR(std::stod(ask(scope, ":MEAS:HIST:PP?")), std::stod(ask(scope, ":MEAS:VPP? CHAN1")),
              1e-6);
  EXPECT_NEAR(std::stod(ask(scope, ":MEAS:HIST:M3S?")), 100.0, 0.01);

  EXPECT_EQ(ask(scope, ":MTES:TEST?"), "0");
  scope.write(":SYST:MODE EYE;:MTES:TEST ON;:MTES:TITL \"OC-48\"");
  // Switching the mask test on in eye mode already counts one waveform. The two :DIG commands that
  // follow each add one.
  EXPECT_EQ(ask(scope, ":MTEST:TEST?;:MTES:TITL?;:MTES:COUN:WAV?"), "1;OC-48;1");
  scope.write(":DIG;:DIG");
  EXPECT_EQ(ask(scope, ":MTES:COUN:WAV?"), "3");
  EXPECT_GE(std::stod(ask(scope, ":MTES:COUN:FSAM?")), 0.0);

  scope.write(":SYST:MODE OSC");
  EXPECT_EQ(ask(scope, ":MARK:X1P?"), "9.99999E+37");
  scope.write(":MARK:STAT ON;:MARK:X1Y1 CHAN1;:MARK:X2Y2 CHAN1;:MARK:X1P 26E-9;:MARK:X2P 28E-9");
  const Waveform w = read_waveform(scope, "CHAN1");
  const double x_origin = std::stod(w.preamble[5]);
  const double x_increment = std::stod(w.preamble[4]);
  // The marker's y value is read from the sample nearest 26 ns in the same record.
  const auto index = static_cast<std::size_t>(std::lround((26e-9 - x_origin) / x_increment));
  EXPECT_DOUBLE_EQ(std::stod(ask(scope, ":MARK:Y1P?")), w.values[index]);
  EXPECT_NEAR(std::stod(ask(scope, ":MARK:XDEL?")), 2e-9, 1e-15);
  EXPECT_EQ(ask(scope, ":MARK:X1Y1?;:MARK:XUNIT?;:MARK:YUNIT?"), "CHAN1;SECOND;VOLT");
}

TEST(instrument_test, timebase_in_time_and_bits) {
  Instrument47310 scope({});
  EXPECT_EQ(ask(scope, ":TIM:UNITS?"), "TIME");
  const double seconds = std::stod(ask(scope, ":TIM:SCAL? TIME"));
  const double bits = std::stod(ask(scope, ":TIM:SCAL? BITS"));
  // A scale in bits is the scale in seconds times the eye bit rate. For example, 1 ns per division
  // is about 2.49 bits.
  EXPECT_NEAR(bits / seconds, 2.48832e9, 1.0);
  scope.write(":TIM:UNIT BITS;:TIM:SCAL 5");
  // Five bits per division at 2.48832 Gb/s is about 2.0094 ns per division.
  EXPECT_NEAR(std::stod(ask(scope, ":TIM:SCAL? TIME")), 5 / 2.48832e9, 1e-21);
  EXPECT_EQ(ask(scope, ":TIM:VIEW?"), "MAIN");
}

TEST(instrument_test, one_million_point_record) {
  Instrument47310 scope({});
  scope.write(":ACQ:POIN 1048576");
  EXPECT_EQ(ask(scope, ":ACQ:POIN?"), "1048576");
  scope.write(":WAV:DATA?");
  const auto reply = scope.take_output();
  // Seven length digits give 2097152 bytes: two bytes for each of the 1048576 points.
  EXPECT_EQ(reply.substr(0, 9), "#72097152");
  EXPECT_EQ(reply.size(), 9u + 2097152u + 1u);
}

// A reply taken into a buffer that is handed back (as the bus does) is the same reply: the
// recycled memory of a larger record never leaks into a shorter one or into other replies.
TEST(instrument_test, replies_taken_into_a_recycled_buffer_are_whole) {
  Instrument47310 scope({});
  Instrument47310 twin({});
  std::string reply;
  for (std::string_view message : {":ACQ:POIN 65536;:WAV:DATA?", "*IDN?", ":ACQ:POIN 16;:WAV:DATA?",
                                    ":WAV:PRE?;:WAV:DATA?", ":ACQ:POIN 65536;:WAV:DATA?", ":WAV:DATA?"}) {
    scope.write(message);
    // The overload that fills an existing string reuses the buffer of the previous, larger reply.
    // Comparing with a twin given the same messages shows that no stale bytes remain.
    scope.take_output(reply);
    twin.write(message);
    EXPECT_EQ(reply, twin.take_output()) << message;
    EXPECT_FALSE(scope.output_pending());
  }
}

// GIF bytes read back with giflib.
struct DecodedGif {
  int width = 0;
  int height = 0;
  int colours = 0;
};

DecodedGif decode_gif(const std::string& bytes) {
  struct Source {
    const std::string* data;
    std::size_t pos = 0;
  } source{&bytes};
  const auto read = [](GifFileType* gif, GifByteType* out, int n) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    // The reader hands giflib at most the bytes still unread, and returns a short count at the end
    // of the string.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(n), s->data->size() - s->pos);
    std::copy_n(s->data->data() + s->pos, count, out);
    s->pos += count;
    return static_cast<int>(count);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  EXPECT_NE(gif, nullptr);
  if (!gif) return {};
  DecodedGif result;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    // More than the background and graticule: some trace pixels are coloured.
    std::vector<int> used(256, 0);
    const auto& image = gif->SavedImages[0];
    for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) ++used[image.RasterBits[i]];
    EXPECT_GT(used[5], 100);  // channel 1's colour
  }
  DGifCloseFile(gif, &error);
  return result;
}

TEST(instrument_test, screen_dump_form_depends_on_firmware) {
  struct Case {
    const char* firmware;
    const char* query;
    bool accepted;
  };
  // A.02.01 and later accept only the three-argument form without ON. A.02.00 and earlier accept
  // only the four-argument form.
  const Case cases[] = {
      {"A.04.00", ":DISP:DATA? GIF,SCR,NORM", true},
      {"A.04.00", ":DISP:DATA? GIF,SCR,ON,NORM", false},
      {"A.02.01", ":DISP:DATA? GIF,SCR,NORM", true},
      {"A.10.00", ":DISP:DATA? GIF,SCR,NORM", true},
      {"B.01.00", ":DISP:DATA? GIF,SCR,NORM", true},
      {"A.02.00", ":DISP:DATA? GIF,SCR,ON,NORM", true},
      {"A.02.00", ":DISP:DATA? GIF,SCR,NORM", false},
      {"A.01.05", ":DISP:DATA? GIF,SCR,ON,NORM", true},
      {"A.01.05", ":DISP:DATA? GIF,SCR,NORM", false},
  };
  for (const auto& c : cases) {
    InstrumentConfig config;
    config.firmware = c.firmware;
    Instrument47310 scope(config);
    scope.write(c.query);
    EXPECT_EQ(scope.output_pending(), c.accepted) << c.firmware << " " << c.query;
    if (c.accepted) {
      const auto gif = decode_gif(block_bytes(scope.take_output()));
      EXPECT_EQ(gif.width, 640);
      EXPECT_EQ(gif.height, 480);
      EXPECT_EQ(ask(scope, "*ESR?"), "0");
    } else {
      // A refused form gives no reply and raises the command-error bit.
      EXPECT_EQ(ask(scope, "*ESR?"), "32") << c.firmware << " " << c.query;
    }
  }
}

TEST(instrument_test, configuration_no_instrument_could_have_is_rejected) {
  const auto with = [](auto change) {
    InstrumentConfig c;
    change(c);
    return c;
  };
  EXPECT_THROW(Instrument47310(with([](auto& c) { c.mode = "XYZ"; })), std::invalid_argument);
  EXPECT_THROW(Instrument47310(with([](auto& c) { c.channels = {5}; })), std::invalid_argument);
  // Channel 3 belongs to the right slot, which is empty by default, so a configuration displaying
  // it is refused at construction.
  EXPECT_THROW(Instrument47310(with([](auto& c) { c.channels = {3}; })), std::invalid_argument);
  EXPECT_THROW(Instrument47310(with([](auto& c) { c.points = 0; })), std::invalid_argument);
  EXPECT_TRUE(is_tdr_module("47354A"));
  EXPECT_FALSE(is_tdr_module("47381A"));
  EXPECT_FALSE(is_tdr_module("Not Present"));
}

// Untrusted bytes: whatever arrives, the instrument answers with errors, never a crash.
TEST(instrument_test, survives_random_messages) {
  Instrument47310 scope(two_channels());
  std::mt19937 random(7);
  const std::string pieces[] = {":",      "MEAS",  "VPP",  "?",     " ",  ";",   ",",  "#",
                                "9",      "1",     "\"",   "CHAN1", "SYST", "SET", "*",  "IDN",
                                "\n",     "\xff",  "NAN",  "1e999", "TDR2", "RESP", "WAV", "DATA"};
  for (int i = 0; i < 3000; ++i) {
    std::string message;
    const int n = static_cast<int>(random() % 12);
    // Each message joins up to eleven pieces picked at random: headers, separators, block and
    // quote markers, a line feed, a 0xff byte, NaN and an overflowing exponent. The fixed seed
    // makes every run use the same messages.
    for (int j = 0; j < n; ++j) message += pieces[random() % std::size(pieces)];
    scope.write(message);
    scope.take_output();
  }
  // After the run, *CLS empties the error queue, and the instrument still answers a plain query
  // correctly.
  scope.write("*CLS;*IDN?");
  EXPECT_EQ(scope.take_output(), "Corvane Technologies,47310B,US40010101,A.04.00\n");
}

}  // namespace
}  // namespace gpibsim
