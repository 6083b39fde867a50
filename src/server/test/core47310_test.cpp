// The core over a scripted I/O component: the exact exchanges of measurements, instrument
// queries and waveforms, and what each hands back.
#include "server/core47310.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "ioutils/testing/scripted_io.h"
#include "server/resultcodes47310.h"
#include "failure_of.h"

namespace {

using com::HRESULT;
using ioutils::testing::ScriptedIO;
using server::CCore47310;
using Texts = std::vector<std::string>;

using server::test::description;

// A 47310B whose channels are 1 and 2 only.
constexpr std::array<server::RangesRecord, 3> kTwoChannels{{
    {"473XXX", 0, 9, 1, 4},
    {"47310A", 0, 9, 1, 4},
    {"47310B", 0, 9, 1, 2},
}};

class core47310_test : public ::testing::Test {
 protected:
  // Every test starts with a fresh core connected through a fresh ScriptedIO.
  void SetUp() override { Connect(com::make<CCore47310>()); }

  void Connect(com::Ptr<CCore47310> core) {
    core_ = std::move(core);
    io_ = com::make<ScriptedIO>();
    io_->set_connected("GPIB0::7::INSTR");
    ASSERT_EQ(core_->Connection().put_IO(static_cast<io::IIO*>(io_.get())), com::S_OK);
    // The two replies are what ConnectInstrument reads while identifying the instrument; the model
    // field 47310B is what it passes back for SetModel.
    io_->reply("TESSEN,47310B,US40010101,A.04.00\n");
    io_->reply("GPIB\n");
    std::string model;
    ASSERT_EQ(core_->Connection().ConnectInstrument(&model), com::S_OK) << description();
    core_->SetModel(model);
    // Clearing the record and the error info leaves Writes and description holding only the test's
    // own exchanges.
    io_->clear_record();
    com::clear_error_info();
  }
  void Script(const Texts& replies) {
    // Replies are queued in order and each read the core makes takes the next one; writes take
    // none.
    for (const auto& r : replies) io_->reply(r);
  }
  const Texts& Writes() const { return io_->writes(); }

  com::Ptr<CCore47310> core_;
  com::Ptr<ScriptedIO> io_;
};

// Channel 1 on its present module, then the result-code state.
const Texts kChannel1On{"47381A\n", "1\n"};

TEST_F(core47310_test, channel_measurement_switches_result_codes_only_when_they_were_off) {
  struct Case {
    const char* send_state;
    bool detect_errors;
    Texts writes;
  };
  // A send state of "0" means result codes were off, so the core switches them on before measuring
  // and off after. "ON" leaves them alone. With detection on, *ESR? brackets the exchange, each
  // answered by a "0" reply.
  const Case cases[] = {
      {"0\n", false, {":MOD? LMOD", ":CHAN1:DISP? ", ":MEAS:SEND?", ":MEAS:SEND ON", ":MEAS:SOUR CHAN1", ":MEAS:VPP? ", ":MEAS:SEND OFF"}},
      {"ON\n", false, {":MOD? LMOD", ":CHAN1:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN1", ":MEAS:VPP? "}},
      {"ON\n", true, {":MOD? LMOD", ":CHAN1:DISP? ", "*ESR?", ":MEAS:SEND?", ":MEAS:SOUR CHAN1", ":MEAS:VPP? ", "*ESR?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.send_state << " detect " << c.detect_errors);
    ASSERT_EQ(core_->Connection().put_DetectDeviceErrors(com::to_variant_bool(c.detect_errors)), com::S_OK);
    io_->clear_record();
    Script({"47381A\n", "1\n"});
    if (c.detect_errors) Script({"0\n"});
    // Replies follow the reads in order: module, display state, optional *ESR?, send state, value
    // with its code, optional *ESR?.
    Script({c.send_state, "1.5E-1,0\n"});
    if (c.detect_errors) Script({"0\n"});
    double value = 0;
    std::string result;
    ASSERT_EQ(core_->VPP(1, &result, &value), com::S_OK) << description();
    // "1.5E-1,0" splits into the value 0.15 and result code 0, whose text is expected here.
    EXPECT_EQ(value, 0.15);
    EXPECT_EQ(result, "0, Result correct. No problem found.");
    EXPECT_EQ(Writes(), c.writes);
    // No reply is left over, so the core read exactly the replies listed for the case.
    EXPECT_EQ(io_->pending_replies(), 0u);
  }
}

TEST_F(core47310_test, channel_measurement_needs_a_value_and_a_code) {
  // A value with no code and a value with an extra field both fail; the reply must have exactly a
  // value and one code.
  for (const char* reply : {"1.5E-1\n", "1.5E-1,0,7\n"}) {
    SCOPED_TRACE(reply);
    io_->clear_record();
    Script(kChannel1On);
    Script({"0\n", reply});
    double value = 42;
    std::string result = "kept";
    EXPECT_EQ(core_->VAmptd(1, &result, &value), com::E_FAIL);
    // On failure neither output is written, so the values placed beforehand remain.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(result, "kept");
    // rfind at position 0 tests for a prefix: the description starts with VAmptd's line, then
    // MakeMeasurement's line, and the cause follows.
    EXPECT_EQ(description().rfind("CCore47310::VAmptd method failed.\nCCore47310::MakeMeasurement method failed.\n", 0), 0u)
        << description();
    // The result codes are switched back off all the same.
    EXPECT_EQ(Writes().back(), ":MEAS:SEND OFF");
  }
}

TEST_F(core47310_test, result_code_texts_pass_any_code_through) {
  struct Case {
    const char* reply;
    double value;
    const char* text;
  };
  // Codes with no defined text, such as 29 and -1, still give S_OK and the value, with the
  // undefined-code text; a value as large as 9.99999E+37 is passed through as a number.
  const Case cases[] = {
      {"3.2E-3,17\n", 3.2e-3, "61, Result invalid. Completion criteria not reached."},
      {"1,29\n", 1, "?, Result code is not defined!"},
      {"1,-1\n", 1, "?, Result code is not defined!"},
      {"9.99999E+37,24\n", 9.99999e37, "24, Result invalid. No data on screen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    Script(kChannel1On);
    Script({"ON\n", c.reply});
    double value = 0;
    std::string result;
    ASSERT_EQ(core_->VMax(1, &result, &value), com::S_OK) << description();
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(result, c.text);
  }
  // ResultCodeText can also be called directly; code 61 has no defined text and 28 has its own.
  EXPECT_EQ(server::ResultCodeText(61), "?, Result code is not defined!");
  EXPECT_EQ(server::ResultCodeText(28), "28, Result invalid. No measurement to track.");
}

TEST_F(core47310_test, eye_measurements_send_one_query_and_leave_the_text_alone) {
  // Channels 4 and 1 write the same single query, so the channel does not reach the crossing
  // query, and the result text is never written.
  for (const std::int32_t channel : {4, 1}) {
    io_->clear_record();
    Script({"55.5\n"});
    double value = 0;
    std::string result = "kept";
    ASSERT_EQ(core_->CrossingPercent(channel, &result, &value), com::S_OK) << description();
    EXPECT_EQ(value, 55.5);
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(Writes(), Texts{":MEAS:CGR:CROS?"});
  }
  // Jitter is measured on a source, with a result code.
  io_->clear_record();
  // Replies are the module, display state "1", send state "1", then value and code. "1" counts as
  // on, since no ":MEAS:SEND ON" is written.
  Script({"47381A\n", "1\n", "1\n", "2E-12,0\n"});
  double value = 0;
  std::string result;
  ASSERT_EQ(core_->JitterPP(2, &result, &value), com::S_OK) << description();
  EXPECT_EQ(Writes(), (Texts{":MOD? LMOD", ":CHAN2:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN2", ":MEAS:CGR:JITT? PP"}));
  EXPECT_EQ(result, "0, Result correct. No problem found.");
}

TEST_F(core47310_test, rise_and_fall_time_follow_the_instrument_mode) {
  struct Case {
    const char* name;
    bool rise;
    std::int32_t channel, is_response;
    Texts replies;
    Texts writes;
    double value;
    bool result_text;
  };
  // The mode query always comes first. A TDR response goes straight to ":MEAS:RIS? RESP3". In TDR
  // mode an is_response of 2 takes the channel path. In OSC mode, channel 3 asks the right module
  // RMOD. Eye mode sends a single query and leaves the result text untouched.
  const Case cases[] = {
      {"TDR response", true, 3, 1, {"TDR\n", "2.5E-11\n"}, {":SYST:MODE?", ":MEAS:RIS? RESP3"}, 2.5e-11, false},
      {"TDR channel", false, 1, 2, {"TDR\n", "47381A\n", "1\n", "1\n", "4E-11,0\n"},
       {":SYST:MODE?", ":MOD? LMOD", ":CHAN1:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN1", ":MEAS:FALL? "}, 4e-11, true},
      {"oscilloscope", true, 3, 1, {"OSC\n", "47381A\n", "1\n", "1\n", "3E-11,0\n"},
       {":SYST:MODE?", ":MOD? RMOD", ":CHAN3:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN3", ":MEAS:RIS? "}, 3e-11, true},
      {"eye rise", true, 2, 1, {"EYE\n", "5E-11\n"}, {":SYST:MODE?", ":MEAS:RIS? "}, 5e-11, false},
      {"eye fall", false, 2, 0, {"EYE\n", "6E-11\n"}, {":SYST:MODE?", ":MEAS:FALL?"}, 6e-11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    io_->clear_record();
    Script(c.replies);
    double value = 0;
    std::string result = "kept";
    const HRESULT hr = c.rise ? core_->RiseTime(c.channel, c.is_response, &result, &value)
                              : core_->FallTime(c.channel, c.is_response, &result, &value);
    ASSERT_EQ(hr, com::S_OK) << description();
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(result, c.result_text ? "0, Result correct. No problem found." : "kept");
  }
}

TEST_F(core47310_test, mode_reply_is_matched_exactly) {
  std::int32_t mode = 7;
  Script({"EYE\nmore\n"});
  // A reply starting with the EYE line still gives mode 1.
  ASSERT_EQ(core_->GetInstrumentMode(&mode), com::S_OK);
  EXPECT_EQ(mode, 1);
  Script({"eye\n"});
  // The lower-case reply is not recognized; the call still returns S_OK but mode keeps its earlier
  // value.
  ASSERT_EQ(core_->GetInstrumentMode(&mode), com::S_OK);
  EXPECT_EQ(mode, 1);  // left as it was
  // A rise time in a mode it cannot name measures nothing and says why.
  io_->clear_record();
  Script({"eye\n"});
  double value = 42;
  // A null result text is accepted, the value is left untouched, and only the mode query is
  // written before the call fails.
  EXPECT_EQ(core_->RiseTime(1, 0, nullptr, &value), com::E_UNEXPECTED);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(Writes(), Texts{":SYST:MODE?"});
  EXPECT_EQ(description(),
            "CCore47310::RiseTime method failed.\nThe instrument mode \"eye\" is none of OSC, EYE and TDR.");
}

TEST_F(core47310_test, channel_on_an_absent_module_is_off) {
  // Channels 3 and 4 sit on the right module; "Not Present" ends the check after the RMOD query,
  // without asking the display state.
  Script({"Not Present\n"});
  double value = 42;
  EXPECT_EQ(core_->VPP(3, nullptr, &value), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "The specified channel (CHAN3) is not enabled.");
  EXPECT_EQ(Writes(), Texts{":MOD? RMOD"});
  io_->clear_record();
  Script({"Not Present\n"});
  com::VariantBool on = com::VARIANT_TRUE;
  ASSERT_EQ(core_->get_ChannelEnable(4, &on), com::S_OK);
  EXPECT_EQ(on, com::VARIANT_FALSE);
  EXPECT_EQ(Writes(), Texts{":MOD? RMOD"});
}

TEST_F(core47310_test, channel_enable_checks_the_range_and_switches_only_on_true) {
  com::VariantBool on{};
  // 5 lies outside channels 1 to 4 and is refused before any write.
  EXPECT_EQ(core_->get_ChannelEnable(5, &on), com::E_FAIL);
  EXPECT_EQ(description(),
            "CCore47310::get_ChannelEnable method failed.\n"
            "The enumeration value 5 is not recognized as a member of the _ANALOGCHANNELS enumeration.");
  EXPECT_TRUE(Writes().empty());
  // Only VARIANT_TRUE (-1) switches a channel on; the value 1 is written as OFF.
  ASSERT_EQ(core_->put_Enabled(1, static_cast<com::VariantBool>(1)), com::S_OK);
  ASSERT_EQ(core_->put_Enabled(2, com::VARIANT_TRUE), com::S_OK);
  EXPECT_EQ(Writes(), (Texts{":CHAN1:DISP OFF", ":CHAN2:DISP ON"}));
  std::int32_t count = 0;
  ASSERT_EQ(core_->get_NumberOfChannels(&count), com::S_OK);
  // The default model tables give the connected 47310B four channels.
  EXPECT_EQ(count, 4);
}

TEST_F(core47310_test, timebase_units_choose_the_query_by_a_capital_t) {
  for (const auto& [units, query] : {std::pair{"TIME", ":TIM:SCAL? TIME"}, std::pair{"T", ":TIM:SCAL? TIME"},
                                     std::pair{"time", ":TIM:SCAL? BITS"}, std::pair{"", ":TIM:SCAL? BITS"}}) {
    io_->clear_record();
    Script({"1E-9\n"});
    double value = 0;
    ASSERT_EQ(core_->TimebaseScale(units, nullptr, &value), com::S_OK) << description();
    EXPECT_EQ(value, 1e-9);
    EXPECT_EQ(Writes(), Texts{query});
  }
}

TEST_F(core47310_test, numeric_queries_format_their_numbers_in_order) {
  // RespEnabled(3) asks the right module first, then ":TDR4:RESP3?", whose "ON" reply gives true.
  Script({"47354A\n", "ON\n"});
  com::VariantBool on{};
  ASSERT_EQ(core_->get_RespEnabled(3, &on), com::S_OK) << description();
  EXPECT_EQ(on, com::VARIANT_TRUE);
  Script({"1E-9\n"});
  double value = 0;
  ASSERT_EQ(core_->TDRHorzPos(2, 1, nullptr, &value), com::S_OK) << description();
  EXPECT_EQ(value, 1e-9);
  Script({"0.25\n"});
  ASSERT_EQ(core_->ChannelScale(2, nullptr, &value), com::S_OK) << description();
  EXPECT_EQ(value, 0.25);
  // Numbers fill the placeholders in argument order: TDRHorzPos(2, 1) yields TDR2:RESP1 and
  // ChannelScale(2) yields CHAN2, with no module check for either.
  EXPECT_EQ(Writes(), (Texts{":MOD? RMOD", ":TDR4:RESP3?", ":TDR2:RESP1:HOR:POS?", ":CHAN2:SCAL?"}));
}

TEST_F(core47310_test, units_measurements_put_units_and_keywords_into_the_query) {
  Script({"0.5\n", "1E-3\n", "2\n"});
  double value = 0;
  ASSERT_EQ(core_->ACVrms(2, "VOLT", nullptr, &value), com::S_OK) << description();
  ASSERT_EQ(core_->AvgPower(1, "WATT", nullptr, &value), com::S_OK) << description();
  ASSERT_EQ(core_->EyeWidth("TIME", nullptr, &value), com::S_OK) << description();
  EXPECT_EQ(value, 2);
  // The units text goes into the query ahead of the keywords and the channel; AvgPower's record
  // text keeps a trailing space after CHAN1.
  EXPECT_EQ(Writes(), (Texts{":MEAS:VRMS? VOLT, AC, CHAN2", ":MEAS:APOW? WATT, CHAN1 ", ":MEAS:CGR:EWID? TIME"}));
  // A bad channel fails under the name the average power has always reported.
  EXPECT_EQ(core_->AvgPower(5, "WATT", nullptr, &value), com::E_FAIL);
  EXPECT_EQ(description(),
            "CCore47310::MaxVoltage method failed.\n"
            "The enumeration value 5 is not recognized as a member of the ANALOGCHANNELS enumeration.");
  // A failing query hands on its own code.
  io_->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
  // Units measurements hand back the component's own failure code rather than E_FAIL.
  EXPECT_EQ(core_->DCVrms(1, "VOLT", nullptr, &value), com::IO_E_TIMEOUT);
}

TEST_F(core47310_test, state_and_text_queries) {
  struct Case {
    const char* reply;
    HRESULT hr;
    com::VariantBool on;
  };
  // Only ON and OFF are accepted; "1" gives E_FAIL and leaves the flag false.
  for (const auto& c : {Case{"ON\n", com::S_OK, com::VARIANT_TRUE}, Case{"OFF\n", com::S_OK, com::VARIANT_FALSE},
                        Case{"1\n", com::E_FAIL, com::VARIANT_FALSE}}) {
    SCOPED_TRACE(c.reply);
    Script({c.reply});
    com::VariantBool on = com::VARIANT_FALSE;
    EXPECT_EQ(core_->HistogramOn(nullptr, &on), c.hr) << description();
    EXPECT_EQ(on, c.on);
  }
  io_->clear_record();
  // Four replies, one per text query below, in the order the queries are made.
  Script({"ST1\n", "ST2\r\n", "\"Title, one\",x\n", "VOLT\n"});
  std::string left, right, title, units;
  ASSERT_EQ(core_->LeftModuleInfo(nullptr, &left), com::S_OK) << description();
  ASSERT_EQ(core_->RightModuleInfo(nullptr, &right), com::S_OK) << description();
  ASSERT_EQ(core_->MaskTestTitle(nullptr, &title), com::S_OK) << description();
  ASSERT_EQ(core_->MarkerYUnits(nullptr, &units), com::S_OK) << description();
  // Left module information is read from TDR2 and right module information from TDR4.
  EXPECT_EQ(Writes(), (Texts{":TDR2:STIM?", ":TDR4:STIM?", ":MTES:TITL?", ":MARK:YUNIT?"}));
  EXPECT_EQ(left, "ST1");
  EXPECT_EQ(right, "ST2");
  // The surrounding quotes and the field after the closing quote are dropped, so the comma inside
  // the title survives.
  EXPECT_EQ(title, "Title, one");
  EXPECT_EQ(units, "VOLT\n");  // as the query returns it
  // Typed texts fail with E_FAIL whatever failed.
  io_->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
  EXPECT_EQ(core_->TimebaseUnits(nullptr, &units), com::E_FAIL);
  // A null output fails the same way, and the description holds only the method's line, with no
  // cause.
  EXPECT_EQ(core_->TimebaseUnits(nullptr, nullptr), com::E_FAIL);
  EXPECT_EQ(description(), "CCore47310::TimebaseUnits method failed.");
}

TEST_F(core47310_test, measurements_without_connection_fail) {
  // After Close, measurements fail without any I/O: MakeMeasurement-based ones with E_FAIL,
  // channel enable with E_UNEXPECTED.
  ASSERT_EQ(core_->Connection().Close(), com::S_OK);
  double value = 0;
  EXPECT_EQ(core_->VPP(1, nullptr, &value), com::E_FAIL);
  EXPECT_EQ(description(),
            "CCore47310::VPP method failed.\nCCore47310::MakeMeasurement method failed.\n"
            "There is no connection to an instrument.");
  EXPECT_EQ(core_->Mean(nullptr, &value), com::E_FAIL);
  com::VariantBool on{};
  EXPECT_EQ(core_->get_ChannelEnable(1, &on), com::E_UNEXPECTED);
  EXPECT_EQ(core_->TDRHorzRange(2, 1, nullptr, &value), com::E_FAIL);
}

// --- waveforms -------------------------------------------------------------------------

std::vector<std::uint8_t> words(std::initializer_list<std::int16_t> values) {
  std::vector<std::uint8_t> bytes;
  for (const auto v : values) {
    // Each value becomes two bytes, high byte first: 10 gives 0x00 0x0A and -32768 gives 0x80
    // 0x00.
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return bytes;
}

// Points, x increment 1E-9, x origin -2E-9, x reference 0, y increment 0.5, y origin 1,
// y reference 10, display range 5 increments from the x origin.
std::string preamble(int points) {
  return fmt::format("0,0,{},0,1E-9,-2E-9,0,0.5,1,10,0,5E-9,-2E-9\n", points);
}

std::vector<com::Variant> column(const com::Variant& table, std::int32_t col) {
  const auto* array = table.array_if();
  std::vector<com::Variant> cells;
  // A variant that is not a two-dimensional array gives an empty vector; otherwise row 0, the
  // label, comes first.
  if (!array || array->dims() != 2) return cells;
  for (std::int32_t row = 0; row <= array->upper(0); ++row) cells.push_back(*array->get({row, col}));
  return cells;
}

TEST_F(core47310_test, one_trace_with_its_time_axis) {
  Script(kChannel1On);
  io_->reply(preamble(3));
  const auto data_words = words({10, 12, 8});
  io_->reply_block(data_words);
  com::Variant time, data;
  std::int32_t start = -1, width = -1;
  ASSERT_EQ(core_->GetWaveformData(1, 0, &time, &data, &start, &width), com::S_OK) << description();
  // The module and display checks come first, then the source, the word format, the preamble query
  // and the data query.
  EXPECT_EQ(Writes(), (Texts{":MOD? LMOD", ":CHAN1:DISP? ", ":WAV:SOUR  CHAN1", ":WAV:FORM WORD", ":WAV:PRE?",
                             ":WAV:DATA?"}));
  // Each value is (word - 10) × 0.5 + 1, so 10, 12 and 8 give 1, 2 and 0. Each time is -2E-9 + i ×
  // 1E-9. Start is 0 because the display starts at the x origin, and width is 5E-9 / 1E-9 = 5.
  EXPECT_EQ(column(data, 0), (std::vector<com::Variant>{"Chan1", 1.0, 2.0, 0.0}));
  EXPECT_EQ(column(time, 0), (std::vector<com::Variant>{"Time", -2e-9, -1e-9, 0.0}));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(width, 5);
  // After the read, the timeout is back at the connection default.
  EXPECT_EQ(io_->timeout(), server::CQorConnectObject::kDefaultTimeout);
  // A response is read without asking about channels; the display values may be left out.
  io_->clear_record();
  io_->reply(preamble(1));
  const auto one = words({32767});
  io_->reply_block(one);
  ASSERT_EQ(core_->GetWaveformData(1, 1, &time, &data, nullptr, nullptr), com::S_OK) << description();
  EXPECT_EQ(Writes().front(), ":WAV:SOUR  RESP1");
  // A response skips the module and display checks; 32767 gives (32767 - 10) × 0.5 + 1 = 16379.5.
  EXPECT_EQ(column(data, 0), (std::vector<com::Variant>{"Resp1", (32767 - 10) * 0.5 + 1}));
}

TEST_F(core47310_test, typed_arrays_hold_the_numbers_of_the_table_columns) {
  // A time axis through zero with digits beyond the eleven the client values keep.
  const std::string header = "0,0,4,0,1.23456789012345E-9,-2.46913578024690E-9,0,0.5,1,10,0,5E-9,-2E-9\n";
  // -32768 is the lowest word; the times run -2.4691357802469e-9 + i × 1.23456789012345e-9, so
  // index 2 is exactly 0.
  const auto data_words = words({10, 12, 8, -32768});
  com::Variant time, data, time_table, data_table;
  Script(kChannel1On);
  io_->reply(header);
  io_->reply_block(data_words);
  ASSERT_EQ(core_->GetWaveformData(1, 0, &time_table, &data_table, nullptr, nullptr), com::S_OK) << description();
  const auto table_writes = Writes();
  io_->clear_record();
  Script(kChannel1On);
  io_->reply(header);
  io_->reply_block(data_words);
  std::int32_t start = -1, width = -1;
  ASSERT_EQ(core_->GetWaveformArrays(1, 0, &time, &data, &start, &width), com::S_OK) << description();
  // The typed form makes exactly the same exchanges as the table form.
  EXPECT_EQ(Writes(), table_writes);
  EXPECT_EQ(io_->timeout(), server::CQorConnectObject::kDefaultTimeout);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(width, 4);
  for (const auto* array : {time.array_if(), data.array_if()}) {
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->element_type(), com::VarType::R8);
    // Both arrays are one-dimensional doubles with no label row, so element i corresponds to row i
    // + 1 of the table.
    EXPECT_EQ(array->bounds(), (std::vector<com::ArrayBound>{{0, 4}}));
  }
  const auto times = column(time_table, 0), values = column(data_table, 0);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(*time.array_if()->get({i}), times[static_cast<std::size_t>(i) + 1]) << i;
    EXPECT_EQ(*data.array_if()->get({i}), values[static_cast<std::size_t>(i) + 1]) << i;
  }
  EXPECT_EQ(*time.array_if()->get({2}), com::Variant(0.0));
  // Index 1 is -1.23456789012345e-9, which equals the client value of the table only at its eleven
  // kept digits.
  EXPECT_EQ(*time.array_if()->get({1}), com::Variant(-1.2345678901e-9));
  // A channel that is off fails in the member's own name, and nothing is handed out.
  Script({"47381A\n", "0\n"});
  com::Variant untouched_time, untouched_data;
  EXPECT_EQ(core_->GetWaveformArrays(2, 0, &untouched_time, &untouched_data, nullptr, nullptr), com::E_UNEXPECTED);
  EXPECT_EQ(description(),
            "CCore47310::GetWaveformArrays method failed.\nThe specified channel (CHAN2) is not enabled.");
  // Nothing is written to either output when the channel check fails, and the timeout is not left
  // extended.
  EXPECT_TRUE(untouched_time.is_empty() && untouched_data.is_empty());
  EXPECT_FALSE(core_->Connection().TimeoutExtended());
}

TEST_F(core47310_test, failed_trace_restores_the_timeout) {
  Script({"47381A\n", "0\n"});
  com::Variant time, data;
  EXPECT_EQ(core_->GetWaveformData(2, 0, &time, &data, nullptr, nullptr), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CCore47310::GetWaveformData method failed.\nThe specified channel (CHAN2) is not enabled.");
  // The timeout is restored on the failure path too, not only after a successful read.
  EXPECT_EQ(io_->timeout(), server::CQorConnectObject::kDefaultTimeout);
  EXPECT_FALSE(core_->Connection().TimeoutExtended());
  EXPECT_TRUE(data.is_empty());
  // A block shorter than its preamble is refused, not read past.
  Script(kChannel1On);
  io_->reply(preamble(4));
  const auto three = words({1, 2, 3});
  io_->reply_block(three);
  EXPECT_EQ(core_->GetWaveformData(1, 0, &time, &data, nullptr, nullptr), com::E_UNEXPECTED);
  // The block holds 3 words after a preamble announcing 4 points, so the read is refused and the
  // description says so.
  EXPECT_NE(description().find("holds 3 points; its preamble announced 4"), std::string::npos) << description();
  EXPECT_EQ(io_->timeout(), server::CQorConnectObject::kDefaultTimeout);
  // No points at all.
  Script(kChannel1On);
  io_->reply(preamble(0));
  // With zero points the failure comes before any block is read, so none is scripted.
  EXPECT_EQ(core_->GetWaveformData(1, 0, &time, &data, nullptr, nullptr), com::E_UNEXPECTED);
  EXPECT_EQ(description(),
            "CCore47310::GetWaveformData method failed.\nCCore47310::ReadSingleChannelOfData() method failed.\n"
            "There is no data for specified channel (CHAN1). Verify channel is enabled.");
}

TEST_F(core47310_test, all_traces_in_one_table_by_channel) {
  // Module and display replies for channels 1 to 4 in turn: channels 1 and 3 are on, 2 and 4 off.
  Script({"47381A\n", "1\n", "47381A\n", "0\n", "47381A\n", "1\n", "47381A\n", "0\n"});
  io_->reply(preamble(2));  // channel 1 holds fewer points than channel 3
  const auto first = words({10, 12});
  io_->reply_block(first);
  io_->reply(preamble(3));
  const auto second = words({8, 10, 12});
  io_->reply_block(second);
  com::Variant data;
  std::int32_t width = 0;
  ASSERT_EQ(core_->GetAllWaveformData(&data, nullptr, &width), com::S_OK) << description();
  EXPECT_EQ(column(data, 0), (std::vector<com::Variant>{"Time", -2e-9, -1e-9, 0.0}));
  // The table runs as long as the longest trace, 3 points, and Chan1's missing third sample is an
  // empty Variant.
  EXPECT_EQ(column(data, 1), (std::vector<com::Variant>{"Chan1", 1.0, 2.0, com::Variant()}));
  EXPECT_EQ(column(data, 2), (std::vector<com::Variant>{"Chan3", 0.0, 1.0, 2.0}));
  EXPECT_EQ(width, 5);
  // Nothing on: Data is not touched.
  Script({"47381A\n", "0\n", "47381A\n", "0\n", "Not Present\n", "Not Present\n"});
  com::Variant untouched(3);
  // With no channel on the call fails with E_FAIL and leaves the caller's variant as it was.
  EXPECT_EQ(core_->GetAllWaveformData(&untouched, nullptr, nullptr), com::E_FAIL);
  EXPECT_EQ(untouched, com::Variant(3));
  EXPECT_EQ(description(),
            "CCore47310::GetAllWaveformData() method failed.\n"
            "There are no channels enabled on the currently connected instrument.");
}

TEST_F(core47310_test, two_channel_model_never_asks_about_channels_3_and_4) {
  // The injected ranges table's 47310B row limits the model to channels 1 and 2, and the script
  // identifies a 47310B.
  Connect(com::make<CCore47310>(server::CQorConnectObject::RegistryComponentFactory(), kTwoChannels));
  // Channel 1 on, channel 2 off, then the preamble for channel 1's single point.
  Script({"47381A\n", "1\n", "47381A\n", "0\n", preamble(1)});
  const auto one = words({10});
  io_->reply_block(one);
  com::Variant data;
  ASSERT_EQ(core_->GetAllWaveformData(&data, nullptr, nullptr), com::S_OK) << description();
  for (const auto& write : Writes()) {
    EXPECT_EQ(write.find("CHAN3"), std::string::npos) << write;
    EXPECT_EQ(write.find("CHAN4"), std::string::npos) << write;
    EXPECT_EQ(write.find("RMOD"), std::string::npos) << write;
  }
  std::int32_t count = 0;
  ASSERT_EQ(core_->get_NumberOfChannels(&count), com::S_OK);
  EXPECT_EQ(count, 2);
}

TEST_F(core47310_test, waveform_queries) {
  // The CR LF is stripped from the units reply, leaving SECOND.
  Script({"4096\n", "SECOND\r\n"});
  std::int32_t points = 0;
  ASSERT_EQ(core_->GetAcquisitionPoints(&points), com::S_OK) << description();
  EXPECT_EQ(points, 4096);
  std::string units;
  ASSERT_EQ(core_->WaveformXUnits(&units), com::S_OK) << description();
  EXPECT_EQ(units, "SECOND");
  ASSERT_EQ(core_->setSource("FUNC2"), com::S_OK) << description();
  // setSource writes the source text directly after the ":WAV:SOUR " record text.
  EXPECT_EQ(Writes(), (Texts{":WAV:POIN?", ":WAV:XUN?", ":WAV:SOUR  FUNC2"}));
}

// --- late binding ------------------------------------------------------------------------

TEST_F(core47310_test, members_are_reached_by_name_with_the_documented_dispids) {
  struct Row {
    std::span<const com::DispatchEntry> table;
    const char* name;
    com::DispId id;
  };
  // Each name is looked up in the dispatch table given with it and must map to the listed dispid.
  const Row rows[] = {
      {server::kAmplitude47310Table.rows(), "AvgPower", 4}, {server::kAmplitude47310Table.rows(), "EyeAmplitude", 16},
      {server::kTime47310Table.rows(), "FallTime", 3},      {server::kTime47310Table.rows(), "DutyCycleDistortionPerc", 14},
      {server::kHistogram47310Table.rows(), "HistogramOn", 10}, {server::kHistogram47310Table.rows(), "WindowSource", 12},
      {server::kMaskTest47310Table.rows(), "MaskTestOn", 4}, {server::kMarker47310Table.rows(), "MarkerYUnits", 10},
      {server::kTDR47310Table.rows(), "RightModuleInfo", 3}, {server::kTimebase47310Table.rows(), "TDRVertRange", 8},
      {server::kResponse47310Table.rows(), "RespEnabled", 2}, {server::kMeasure47310Table.rows(), "Amplitude", 3},
  };
  for (const auto& row : rows) {
    com::DispId id = 0;
    ASSERT_EQ(com::dispatch_id_of(row.table, row.name, &id), com::S_OK) << row.name;
    EXPECT_EQ(id, row.id) << row.name;
  }
  // VPP late-bound through the amplitude table, with and without ErrorMsg.
  auto* amplitude = static_cast<server::IAmplitude47310*>(core_.get());
  Script(kChannel1On);
  Script({"ON\n", "0.25,3\n"});
  com::Variant message;
  // Two arguments: channel 1 and a by-reference Variant that receives the result text; dispid 3
  // reads the replies kChannel1On, ON and "0.25,3".
  std::vector<com::Variant> args{1, com::Variant::by_ref(&message)};
  com::Variant result;
  ASSERT_EQ(com::dispatch_invoke(server::kAmplitude47310Table.rows(), amplitude, 3, com::DISPATCH_METHOD, args.data(),
                                 2, &result),
            com::S_OK)
      << description();
  EXPECT_EQ(result, com::Variant(0.25));
  // The by-reference argument receives the text for result code 3, while the return value carries
  // 0.25.
  EXPECT_EQ(message, com::Variant("3, Result greater than or equal to value returned."));
  Script({"12\n"});
  args = {1};
  // Dispid 6 is invoked with the channel alone, and its plain "12" reply comes back as the double
  // 12.
  ASSERT_EQ(com::dispatch_invoke(server::kAmplitude47310Table.rows(), amplitude, 6, com::DISPATCH_METHOD, args.data(),
                                 1, &result),
            com::S_OK)
      << description();
  EXPECT_EQ(result, com::Variant(12.0));
  // The core's own IDispatch is that of IQorOrmelinZDXServer.
  Script({"OSC\n"});
  // call_method resolves GetInstrumentMode by name through IQorOrmelinZDXServer; the "OSC" reply
  // gives mode 0.
  auto mode = com::call_method(static_cast<server::IQorOrmelinZDXServer*>(core_.get()), "GetInstrumentMode");
  ASSERT_TRUE(mode) << description();
  EXPECT_EQ(*mode, com::Variant(0));
  com::DispId id = 0;
  // Even through the amplitude pointer, names resolve against IQorOrmelinZDXServer, where VPP is
  // unknown; reaching VPP needs the dispid and the amplitude table, as above.
  EXPECT_EQ(amplitude->GetIDsOfNames("VPP", &id), com::DISP_E_UNKNOWNNAME);
}

// --- the raw I/O members -------------------------------------------------------------------

TEST_F(core47310_test, raw_io_members_pass_through_to_the_component) {
  // The text is written unchanged, and the expected writes show it recorded as ":TIM:SCAL?".
  ASSERT_EQ(core_->WriteValue(com::Variant(":TIM:SCAL?")), com::S_OK) << description();
  Script({"2.5E-9\n"});
  com::Variant value;
  // The "D" format turns the reply into the double 2.5e-9.
  ASSERT_EQ(core_->ReadValue(&value, "D"), com::S_OK) << description();
  EXPECT_EQ(value, com::Variant(2.5e-9));
  const std::vector<std::uint8_t> bytes{'*', 'C', 'L', 'S'};
  ASSERT_EQ(core_->WriteBytes(4, com::Variant(com::SafeArray::bytes(bytes))), com::S_OK) << description();
  // The four bytes are recorded as the text "*CLS", after the value written first.
  EXPECT_EQ(Writes(), (Texts{":TIM:SCAL?", "*CLS"}));

  // The component's failure comes back with its code, the core's line above its text.
  io_->fail_next("ReadValue", com::IO_E_TIMEOUT, "Timeout expired.");
  // The component's code is returned unchanged, and its text sits below the core's own method
  // line.
  EXPECT_EQ(core_->ReadValue(&value, ""), com::IO_E_TIMEOUT);
  EXPECT_EQ(description(), "CCore47310::ReadValue method failed.\nTimeout expired.");

  // Without a component each member says so.
  auto alone = com::make<CCore47310>();
  std::int32_t count = 4;
  const std::pair<const char*, std::function<HRESULT()>> members[] = {
      {"ReadValue", [&] { return alone->ReadValue(&value, ""); }},
      {"WriteValue", [&] { return alone->WriteValue(com::Variant("*RST")); }},
      {"ReadBytes", [&] { return alone->ReadBytes(&count, &value); }},
      {"WriteBytes", [&] { return alone->WriteBytes(4, com::Variant(com::SafeArray::bytes(bytes))); }},
  };
  for (const auto& [name, call] : members) {
    EXPECT_EQ(call(), com::E_UNEXPECTED) << name;
    EXPECT_EQ(description(), fmt::format("CCore47310::{} method failed.\nThere is no I/O component loaded.", name));
  }
}

}  // namespace
