/*
 * Exercises CQorConnectObject against scripted I/O components that a factory lambda creates and
 * keeps, so each test can queue replies and failures and then read back the writes and calls that
 * reached the component. The fixture installs a command table, and its Connect helper runs
 * CreateIO and then ConnectInstrument, with an identity reply and an options reply queued in that
 * order. Tests cover creating, reusing and adopting components, identity checks, timeouts, sends
 * and queries with their value conversion, device error checks, error queue parsing and block
 * recognition. Each failure is checked by its result code and by its error description, whose
 * first line names the failing call.
 */
#include "server/qorconnectobject.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "ioutils/testing/scripted_io.h"
#include "server/commands47310.h"

namespace {

using com::HRESULT;
using com::Variant;
using ioutils::testing::ScriptedIO;
using server::CQorConnectObject;
using Texts = std::vector<std::string>;

constexpr const char* kName = "GPIB0::7::INSTR";
constexpr const char* kProgID = "QorIONI488.GPIB";
// Four comma-separated fields that ConnectInstrument splits into manufacturer, model, serial
// number and firmware version; the getters test reads each of them back.
constexpr const char* kIdentity = "TESSEN,47310B,US40010101,A.04.00\n";

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

// The connection over scripted components: every component it creates is kept here, so a
// test can script it and read what reached it.
class qorconnectobject_test : public ::testing::Test {
 protected:
  void SetUp() override {
    com::clear_error_info();
    connection_.PutCommands(&commands_);
  }

  // The connection's factory. The ProgID "No.Such.Component" fails with REGDB_E_CLASSNOTREG; any
  // other ProgID gets a new scripted component, which is run through prepare_ and stored in made_
  // before the connection sees it.
  com::Result<com::Ptr<io::IIO>> Make(std::string_view prog_id) {
    if (prog_id == "No.Such.Component") return com::Result<com::Ptr<io::IIO>>::fail(com::REGDB_E_CLASSNOTREG);
    auto io = com::make<ScriptedIO>();
    io->set_prog_id(prog_id);
    // prepare_ lets a case script a refusal or failure before the connection makes its first call,
    // such as CanConnect or Connect.
    if (prepare_) prepare_(*io);
    made_.push_back(io);
    return com::Ptr<io::IIO>(io);
  }
  // Precondition: made_ is not empty, so call this only after a component has been created.
  ScriptedIO& io() { return *made_.back(); }
  bool HasComponent() {
    com::Ptr<com::IUnknown> current;
    EXPECT_EQ(connection_.get_IO(&current), com::S_OK);
    return static_cast<bool>(current);
  }
  // Replies are queued before ConnectInstrument runs: the first answers "*IDN?" and the second
  // "*OPT?". An options reply of a bare line end means no options are installed.
  HRESULT Connect(std::string_view identity = kIdentity, std::string_view options = "\n") {
    if (HRESULT hr = connection_.CreateIO(kName, kProgID); com::failed(hr)) return hr;
    io().reply(identity);
    io().reply(options);
    std::string model;
    return connection_.ConnectInstrument(&model);
  }

  // Set by a case before CreateIO; it stays set for later creations in the same test.
  std::function<void(ScriptedIO&)> prepare_;
  // Keeps every created component alive, so a test can inspect one after the connection has
  // released it.
  std::vector<com::Ptr<ScriptedIO>> made_;
  server::CCommands47310 commands_{std::string(server::kCore47310ProgID)};
  // The second argument replaces the connection's component creation with Make, so no registry is
  // involved.
  CQorConnectObject connection_{std::string(server::kCore47310ProgID),
                                [this](std::string_view prog_id) { return Make(prog_id); }};
};

TEST_F(qorconnectobject_test, connect_identifies_the_instrument_and_learns_model_and_options) {
  ASSERT_EQ(connection_.CreateIO(kName, kProgID), com::S_OK);
  // CreateIO asks the component whether it accepts the name, connects, and then applies the
  // default timeout of 5000.
  EXPECT_EQ(io().calls(), (Texts{"CanConnect(GPIB0::7::INSTR)", "Connect(GPIB0::7::INSTR)", "Timeout(5000)"}));
  io().reply(kIdentity);
  // The options reply "GPIB" is what VerifyOption and the options list read later.
  io().reply("GPIB\n");
  std::string model;
  ASSERT_EQ(connection_.ConnectInstrument(&model), com::S_OK) << description();
  EXPECT_EQ(model, "47310B");
  // Two writes are made: identification first, then options, because this model is one whose
  // options are read.
  EXPECT_EQ(io().writes(), (Texts{"*IDN?", "*OPT?"}));

  std::string text;
  // Each getter is called through a member-function pointer, so one loop checks all seven against
  // what was identified or what was given to CreateIO.
  const std::pair<HRESULT (CQorConnectObject::*)(std::string*), const char*> getters[] = {
      {&CQorConnectObject::get_InstrumentManufacturer, "TESSEN"},
      {&CQorConnectObject::get_InstrumentModel, "47310B"},
      {&CQorConnectObject::get_InstrumentSerialNumber, "US40010101"},
      {&CQorConnectObject::get_InstrumentFirmwareVersion, "A.04.00"},
      {&CQorConnectObject::get_ConnectedModel, "47310B"},
      {&CQorConnectObject::get_ConnectionName, kName},
      {&CQorConnectObject::get_IOProgID, kProgID},
  };
  for (const auto& [getter, expected] : getters) {
    ASSERT_EQ((connection_.*getter)(&text), com::S_OK);
    EXPECT_EQ(text, expected);
  }
  com::VariantBool flag{};
  ASSERT_EQ(connection_.get_ConnectedStatus(&flag), com::S_OK);
  EXPECT_EQ(flag, com::VARIANT_TRUE);
  ASSERT_EQ(connection_.VerifyOption("GPIB", &flag), com::S_OK);
  EXPECT_EQ(flag, com::VARIANT_TRUE);
  // RS232 is a known option but is absent from the reply, so the call succeeds and the flag is
  // false.
  ASSERT_EQ(connection_.VerifyOption("RS232", &flag), com::S_OK);
  EXPECT_EQ(flag, com::VARIANT_FALSE);
  // An option name the table does not know fails outright instead of reading false.
  EXPECT_EQ(connection_.VerifyOption("NOSUCH", &flag), com::E_FAIL);
  Variant options;
  ASSERT_EQ(connection_.get_InstrumentOptions(&options), com::S_OK);
  ASSERT_TRUE(options.array_if());
  EXPECT_EQ((Texts(options.array_if()->span<std::string>().begin(), options.array_if()->span<std::string>().end())),
            (Texts{"GPIB Communication", "GPIB Communication"}));  // both GPIB keywords are set
}

TEST_F(qorconnectobject_test, an_unsupported_model_connects_without_reading_options) {
  // The identity names a model the connection does not support: only "*IDN?" is written, and the
  // connected model reads "473XXX".
  ASSERT_EQ(Connect("TESSEN,47999Z,1,1\n"), com::S_OK);
  EXPECT_EQ(io().writes(), Texts{"*IDN?"});
  std::string model;
  ASSERT_EQ(connection_.get_ConnectedModel(&model), com::S_OK);
  EXPECT_EQ(model, "473XXX");
}

TEST_F(qorconnectobject_test, create_io_reuses_the_component_by_name_and_prog_id) {
  // Each case connects afresh and then calls CreateIO a second time. reused tells whether the
  // factory was left uncalled, and calls_after lists what the first component saw after the second
  // call.
  struct Case {
    const char* name;
    bool close_first;
    std::optional<std::string> second_name, second_prog_id;
    bool reused;
    Texts calls_after;  // on the first component, after the second CreateIO
  };
  // The same name, with or without a ProgID, keeps the component; after Close the component is
  // only reconnected; a different name or ProgID makes a new component and sends the old one
  // Initializer and Close.
  const Case cases[] = {
      {"same name and ProgID while connected", false, kName, kProgID, true, {}},
      {"same name without ProgID while connected", false, kName, std::nullopt, true, {}},
      {"same name after Close reconnects", true, kName, kProgID, true, {"Connect(GPIB0::7::INSTR)"}},
      {"another name", false, "GPIB0::9::INSTR", kProgID, false, {"Initializer", "Close"}},
      {"another ProgID", false, kName, "Other.IO", false, {"Initializer", "Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing made_ lets the size check count only this case's creations.
    made_.clear();
    ASSERT_EQ(Connect(), com::S_OK);
    if (c.close_first) {
      ASSERT_EQ(connection_.Close(), com::S_OK);
    }
    auto first = made_.back();
    // Wiped so that calls_after holds only what the second CreateIO did.
    first->clear_record();
    ASSERT_EQ(connection_.CreateIO(c.second_name, c.second_prog_id), com::S_OK) << description();
    EXPECT_EQ(made_.size(), c.reused ? 1u : 2u);
    EXPECT_EQ(first->calls(), c.calls_after);
    // Leaves no component behind for the next case.
    ASSERT_EQ(connection_.CloseAndRelease(), com::S_OK);
  }
}

TEST_F(qorconnectobject_test, create_io_failures_leave_no_component) {
  struct Case {
    const char* name;
    std::optional<std::string> connection_name, prog_id;
    std::function<void(ScriptedIO&)> prepare;
    HRESULT expected;
    std::string text;
  };
  // Failures come from each stage: no name, a name the component refuses at CanConnect, a name no
  // route matches when no ProgID is given, an unregistered ProgID, and Connect or Timeout failing
  // on a created component. The refused name gives DISP_E_EXCEPTION, while the component's own
  // failures keep their code and text under the CreateIO line.
  const Case cases[] = {
      {"no connection name", std::nullopt, kProgID, {}, com::E_UNEXPECTED,
       "CQorConnectObject::CreateIO method failed.\nThere was no connection name specified."},
      {"name the component rejects", kName, kProgID, [](ScriptedIO& io) { io.set_can_connect(false); },
       com::DISP_E_EXCEPTION, "CQorConnectObject::CreateIO method failed.\nThe specified connection name is unrecognized."},
      {"name no route knows", "XYZ0::1::INSTR", std::nullopt, {}, com::IO_E_FAILED,
       "CQorConnectObject::CreateIO method failed.\nThe connection name \"XYZ0::1::INSTR\" names no known I/O interface."},
      {"component not registered", kName, "No.Such.Component", {}, com::REGDB_E_CLASSNOTREG,
       "CQorConnectObject::CreateIO method failed.\nThe I/O component \"No.Such.Component\" could not be created."},
      {"connect fails", kName, kProgID, [](ScriptedIO& io) { io.fail_next("Connect", com::IO_E_FAILED, "No listener"); },
       com::IO_E_FAILED, "CQorConnectObject::CreateIO method failed.\nNo listener"},
      {"timeout refused", kName, std::nullopt,
       [](ScriptedIO& io) { io.fail_next("Timeout", com::IO_E_FAILED, "Bad timeout"); }, com::IO_E_FAILED,
       "CQorConnectObject::CreateIO method failed.\nBad timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    com::clear_error_info();
    // prepare_ must be set before CreateIO, because the factory applies it at creation.
    prepare_ = c.prepare;
    EXPECT_EQ(connection_.CreateIO(c.connection_name, c.prog_id), c.expected);
    EXPECT_EQ(description(), c.text);
    EXPECT_FALSE(HasComponent());
  }
}

TEST_F(qorconnectobject_test, create_io_without_prog_id_goes_through_the_io_manager) {
  ASSERT_EQ(connection_.CreateIO(kName, std::nullopt), com::S_OK);
  std::string prog_id;
  ASSERT_EQ(connection_.get_IOProgID(&prog_id), com::S_OK);
  EXPECT_EQ(prog_id, kProgID);
  // Without a ProgID there is no CanConnect call, and ProgID is read twice around the default
  // timeout.
  EXPECT_EQ(io().calls(), (Texts{"Connect(GPIB0::7::INSTR)", "ProgID", "Timeout(5000)", "ProgID"}));
}

TEST_F(qorconnectobject_test, identity_mismatch_fails_the_connection_and_drops_the_component) {
  struct Case {
    // Each put stores an expected value, which ConnectInstrument compares with the matching
    // identity field.
    HRESULT (CQorConnectObject::*put)(const std::optional<std::string>&);
    const char* line;
  };
  const Case cases[] = {
      {&CQorConnectObject::put_InstrumentManufacturer,
       "Instrument manufacturer failed to verify (Specified=WRONG, Actual=TESSEN)."},
      {&CQorConnectObject::put_InstrumentModel, "Instrument model number failed to verify (Specified=WRONG, Actual=47310B)."},
      {&CQorConnectObject::put_InstrumentSerialNumber,
       "Instrument serial number failed to verify (Specified=WRONG, Actual=US40010101)."},
      {&CQorConnectObject::put_InstrumentFirmwareVersion,
       "Instrument firmware version failed to verify (Specified=WRONG, Actual=A.04.00)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Setting an expected value is allowed while not connected; the description then quotes both
    // the expected and the actual field.
    ASSERT_EQ((connection_.*c.put)("WRONG"), com::S_OK);
    // A mismatch returns DISP_E_EXCEPTION and drops the component, so the next pass's Connect
    // creates a new one.
    EXPECT_EQ(Connect(), com::DISP_E_EXCEPTION);
    EXPECT_EQ(description(), std::string("CQorConnectObject::ConnectInstrument method failed.\n") + c.line);
    EXPECT_FALSE(HasComponent());
    com::VariantBool connected{};
    ASSERT_EQ(connection_.get_ConnectedStatus(&connected), com::S_OK);
    EXPECT_EQ(connected, com::VARIANT_FALSE);
  }
  // The expected values agree with the instrument: connected, and setting them is refused.
  ASSERT_EQ(connection_.put_InstrumentModel("47310B"), com::S_OK);
  ASSERT_EQ(connection_.put_InstrumentFirmwareVersion("A.04.00"), com::S_OK);
  // Expected values that match the identity let the connection through.
  ASSERT_EQ(Connect(), com::S_OK) << description();
  // Once connected, changing an expected value is refused with E_UNEXPECTED.
  EXPECT_EQ(connection_.put_InstrumentModel("47310A"), com::E_UNEXPECTED);
  EXPECT_EQ(description(),
            "CQorConnectObject::put_InstrumentModel method failed.\n"
            "This method is illegal when server is already connected to an instrument.");
}

TEST_F(qorconnectobject_test, connect_failures_report_under_the_context_line) {
  struct Case {
    const char* name;
    std::function<void(ScriptedIO&)> script;
    HRESULT expected;
    std::string text;
  };
  // With no reply queued, the identification read times out. The garbled and cut cases show that
  // the reply is quoted without its line end and with non-printing bytes escaped as \x codes.
  const Case cases[] = {
      {"identification times out", [](ScriptedIO&) {}, com::IO_E_TIMEOUT,
       "CQorConnectObject::ConnectInstrument method failed.\nThe attempted instrument connection failed.\nTimeout occurred"},
      {"write of *IDN? fails", [](ScriptedIO& io) { io.fail_next("WriteValue", com::IO_E_FAILED, "No listener"); },
       com::IO_E_FAILED, "CQorConnectObject::ConnectInstrument method failed.\nNo listener"},
      {"options unreadable",
       [](ScriptedIO& io) {
         io.reply(kIdentity);
         // The identity succeeds and then the options read fails, which adds its own context line
         // before the component's text.
         io.reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
       },
       com::IO_E_TIMEOUT,
       "CQorConnectObject::ConnectInstrument method failed.\n"
       "Failed to obtain the options string from the instrument.\nTimeout occurred"},
      // A garbled or cut identification: the field list counts the fields, the line above
      // it says which reply it was.
      {"garbled identification", [](ScriptedIO& io) { io.reply("\xAB\xBA\x1B\xC3\n"); }, com::DISP_E_BADINDEX,
       "CQorConnectObject::ConnectInstrument method failed.\n"
       "The instrument's identification reply \"\\xAB\\xBA\\x1B\\xC3\" does not have the four fields "
       "manufacturer, model, serial number and firmware version.\n"
       "Field index 1 is out of range; the reply has 1 fields."},
      {"cut identification", [](ScriptedIO& io) { io.reply("TESSEN,47310B\n"); }, com::DISP_E_BADINDEX,
       "CQorConnectObject::ConnectInstrument method failed.\n"
       "The instrument's identification reply \"TESSEN,47310B\" does not have the four fields "
       "manufacturer, model, serial number and firmware version.\n"
       "Field index 2 is out of range; the reply has 2 fields."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass creates a fresh component, since every failure below drops the previous one.
    ASSERT_EQ(connection_.CreateIO(kName, kProgID), com::S_OK);
    c.script(io());
    std::string model;
    // The field line names the first index the reply lacks. The cut reply has two fields, indices
    // 0 and 1, so 2 is reported; the garbled reply has one field, so 1 is reported.
    EXPECT_EQ(connection_.ConnectInstrument(&model), c.expected);
    EXPECT_EQ(description(), c.text);
    EXPECT_FALSE(HasComponent());
  }
}

TEST_F(qorconnectobject_test, guards_fail_with_e_unexpected) {
  std::string model;
  // CreateIO has not been called yet, so the missing-component guard is the one that fires.
  EXPECT_EQ(connection_.ConnectInstrument(&model), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CQorConnectObject::ConnectInstrument method failed.\nThere is no I/O component loaded.");
  // Reports name the core's class by its versioned ProgID, unless the owner names another.
  EXPECT_EQ(CQorConnectObject().ConnectInstrument(&model), com::E_UNEXPECTED);
  // The ProgID appears in the source field, not in the description.
  EXPECT_EQ(com::peek_error_info()->source, "QorOrmelinZDXServer.Core47310.1");
  // Built with the test factory but given no command table, so CreateIO succeeds and
  // ConnectInstrument stops at the table check.
  CQorConnectObject bare("Test", [this](std::string_view p) { return Make(p); });
  ASSERT_EQ(bare.CreateIO(kName, kProgID), com::S_OK);
  EXPECT_EQ(bare.ConnectInstrument(&model), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CQorConnectObject::ConnectInstrument method failed.\nThere is not commands table installed.");
  Variant options;
  // connection_ still holds no component, so the options getter fails at the connection guard.
  EXPECT_EQ(connection_.get_InstrumentOptions(&options), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CQorConnectObject::get_InstrumentOptions method failed.\nThere is no connection to an instrument.");
  // Releasing is refused when nothing is loaded.
  EXPECT_EQ(connection_.CloseAndRelease(), com::E_UNEXPECTED);
}

// Only the automation true (-1) switches the check on; other non-zero values are not true.
TEST_F(qorconnectobject_test, properties_before_any_connection) {
  // Seeded so the test proves that the getter overwrites the value with an empty name.
  std::string name = "stale";
  ASSERT_EQ(connection_.get_ConnectionName(&name), com::S_OK);
  EXPECT_EQ(name, "");
  const std::pair<com::VariantBool, com::VariantBool> flags[] = {
      {com::VARIANT_TRUE, com::VARIANT_TRUE},
      {com::VariantBool{1}, com::VARIANT_FALSE},
      {com::VARIANT_FALSE, com::VARIANT_FALSE}};
  for (const auto& [given, read] : flags) {
    ASSERT_EQ(connection_.put_DetectDeviceErrors(given), com::S_OK);
    // Seeded with 7 so that a getter which wrote nothing would fail the comparison.
    com::VariantBool on{7};
    ASSERT_EQ(connection_.get_DetectDeviceErrors(&on), com::S_OK);
    EXPECT_EQ(on, read) << static_cast<int>(given);
  }
}

TEST_F(qorconnectobject_test, timeout_is_checked_stored_and_extended) {
  EXPECT_EQ(connection_.put_Timeout(100), com::E_UNEXPECTED);  // no component yet
  ASSERT_EQ(connection_.CreateIO(kName, kProgID), com::S_OK);
  EXPECT_EQ(io().timeout(), 5000);
  // A negative timeout is refused and leaves the component's timeout unchanged.
  EXPECT_EQ(connection_.put_Timeout(-1), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CQorConnectObject::put_Timeout method failed.\nThe specified timeout is less than zero.");
  EXPECT_EQ(io().timeout(), 5000);
  // Zero is accepted and passed on unchanged.
  ASSERT_EQ(connection_.put_Timeout(0), com::S_OK);
  EXPECT_EQ(io().timeout(), 0);
  ASSERT_EQ(connection_.put_Timeout(7000), com::S_OK);
  // ExtendTimeout adds to the stored 7000: 7000 + 60000 = 67000, which is applied to the
  // component.
  connection_.ExtendTimeout(60000);
  EXPECT_EQ(io().timeout(), 67000);
  std::int32_t ms = 0;
  // get_Timeout reports the extended value while the extension is in force.
  ASSERT_EQ(connection_.get_Timeout(&ms), com::S_OK);
  EXPECT_EQ(ms, 67000);
  ASSERT_EQ(connection_.RestoreTimeout(), com::S_OK);
  EXPECT_EQ(io().timeout(), 7000);  // not the extended value read meanwhile
  // Adding the maximum to 7000 cannot fit in an int32; the component receives the maximum itself
  // instead of a wrapped value.
  connection_.ExtendTimeout(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(io().timeout(), std::numeric_limits<std::int32_t>::max());
  ASSERT_EQ(connection_.RestoreTimeout(), com::S_OK);
}

TEST_F(qorconnectobject_test, queries_convert_the_reply) {
  ASSERT_EQ(Connect(), com::S_OK);
  struct Case {
    const char* reply;
    double number;
  };
  // Leading blanks and a trailing unit are accepted, so "  -5 V" reads as -5; "1e999" lies beyond
  // the double range and reads as infinity.
  const Case cases[] = {{"+1.23E-03\n", 0.00123}, {"9.99999E+37\n", 9.99999E+37}, {"  -5 V\n", -5.0}, {"1e999\n", std::numeric_limits<double>::infinity()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    io().reply(c.reply);
    double value = 0;
    ASSERT_EQ(connection_.Query(":MEAS:VPP? ", &value), com::S_OK) << description();
    EXPECT_DOUBLE_EQ(value, c.number);
  }
  io().reply("+36\n");
  std::int32_t status = 0;
  // The integer overload reads "+36" as 36.
  ASSERT_EQ(connection_.Query("*ESR?", &status), com::S_OK);
  EXPECT_EQ(status, 36);
  io().reply("OSC\n");
  std::string text;
  ASSERT_EQ(connection_.Query(":SYST:MODE?", &text), com::S_OK);
  // The text overload keeps the reply's line end.
  EXPECT_EQ(text, "OSC\n");

  // The reply is quoted without its line end, and nothing in it reaches a terminal raw.
  const std::pair<const char*, const char*> not_numbers[] = {
      {"OVERLOAD\n", "The reply \"OVERLOAD\" does not start with a number."},
      {"OVER\x1B[2J\r\n", "The reply \"OVER\\x1B[2J\" does not start with a number."},
  };
  // A failed conversion returns DISP_E_TYPEMISMATCH and leaves the output at 1.5; the context line
  // prints the value the output held, as 1.500000.
  for (const auto& [reply, line] : not_numbers) {
    io().reply(reply);
    double value = 1.5;
    EXPECT_EQ(connection_.Query(":MEAS:VPP? ", &value), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(description(), std::string("CQorConnectObject::Query(:MEAS:VPP? ,1.500000) failed.\n") + line);
    EXPECT_EQ(value, 1.5);
  }
}

TEST_F(qorconnectobject_test, sends_and_queries_report_their_call) {
  struct Case {
    const char* name;
    std::function<HRESULT(CQorConnectObject&)> call;
    HRESULT expected;
    std::string text;
  };
  // Each call fails at its write. The context line lists the command and the argument: Variant
  // arguments appear as <Variant>, and integer outputs appear as the value they held before the
  // call.
  const Case cases[] = {
      {"send", [](CQorConnectObject& c) { return c.Send(":AUT"); }, com::IO_E_TIMEOUT,
       "CQorConnectObject::Send(:AUT) failed.\nTimeout occurred"},
      {"send integer", [](CQorConnectObject& c) { return c.Send(":CHAN1:DISP ", 1); }, com::IO_E_TIMEOUT,
       "CQorConnectObject::Send(:CHAN1:DISP ,1) failed.\nTimeout occurred"},
      {"send variant", [](CQorConnectObject& c) { return c.Send(":TIM:SCAL ", Variant(1e-9)); }, com::IO_E_TIMEOUT,
       "CQorConnectObject::Send(:TIM:SCAL ,<Variant>) failed.\nTimeout occurred"},
      {"query integer", [](CQorConnectObject& c) { std::int32_t v = 0; return c.Query("*ESR?", &v); },
       com::IO_E_TIMEOUT, "CQorConnectObject::Query(*ESR?,0) failed.\nTimeout occurred"},
      {"query variant", [](CQorConnectObject& c) { Variant v; return c.Query("*IDN?", &v); }, com::IO_E_TIMEOUT,
       "CQorConnectObject::Query(*IDN?,<Variant>) failed.\nTimeout occurred"},
  };
  ASSERT_EQ(Connect(), com::S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both write methods are scripted to fail, so the timeout is hit whichever write the call
    // uses.
    io().fail_next("WriteValue", com::IO_E_TIMEOUT, "Timeout occurred");
    io().fail_next("WriteObject", com::IO_E_TIMEOUT, "Timeout occurred");
    EXPECT_EQ(c.call(connection_), c.expected);
    EXPECT_EQ(description(), c.text);
    io().clear_record();
  }
  // Without a component: E_FAIL, the call's own line alone.
  ASSERT_EQ(connection_.CloseAndRelease(), com::S_OK);
  // A stale error is recorded first, so the check shows that the call's own report replaces it.
  com::report_error(com::E_ABORT, "stale");
  EXPECT_EQ(connection_.Send(":AUT"), com::E_FAIL);
  EXPECT_EQ(description(), "CQorConnectObject::Send(:AUT) failed.");
}

TEST_F(qorconnectobject_test, sends_with_a_value_compose_one_message) {
  ASSERT_EQ(Connect(), com::S_OK);
  io().clear_record();
  ASSERT_EQ(connection_.Send(":CHAN1:DISP ", 1), com::S_OK);
  ASSERT_EQ(connection_.Send(":SYST:MODE ", Variant("EYE")), com::S_OK);
  ASSERT_EQ(connection_.Send(":AUT"), com::S_OK);
  // Each send with a value becomes a single write: the command text followed directly by the
  // value, so any space must already be in the command.
  EXPECT_EQ(io().writes(), (Texts{":CHAN1:DISP 1", ":SYST:MODE EYE", ":AUT"}));
}

TEST_F(qorconnectobject_test, device_errors_are_checked_only_when_asked) {
  ASSERT_EQ(Connect(), com::S_OK);
  io().clear_record();
  // With detection off the check writes nothing, so the only write is the error queue query.
  connection_.CheckForDeviceErrors();
  io().reply("0,\"No error\"\n");
  std::int32_t number = -1;
  std::string message;
  ASSERT_EQ(connection_.QueryInstrumentError(&number, &message), com::S_OK);
  EXPECT_EQ(io().writes(), Texts{":SYST:ERR?"});  // never "*ESR?"

  ASSERT_EQ(connection_.put_DetectDeviceErrors(com::VARIANT_TRUE), com::S_OK);
  struct Case {
    const char* status;
    std::string lines;  // empty: the check passes
  };
  // The status is a sum of register values, each mapped to one line: 36 = 32 + 4 gives Command
  // Error and Query Error; 60 = 32 + 16 + 8 + 4 adds Execution Error and Dependency Error; 1 alone
  // raises no line.
  const Case cases[] = {
      {"+1\n", ""},
      {"+36\n", "\nCommand Error\nQuery Error"},
      {"60\n", "\nCommand Error\nExecution Error\nDependency Error\nQuery Error"},
      {"16\n", "\nExecution Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    com::clear_error_info();
    io().clear_record();
    io().reply(c.status);
    if (c.lines.empty()) {
      EXPECT_NO_THROW(connection_.CheckForDeviceErrors());
    } else {
      try {
        connection_.CheckForDeviceErrors();
        ADD_FAILURE() << "no failure";
      } catch (const server::HResultError& e) {
        EXPECT_EQ(e.hr(), com::E_FAIL);
      }
      // The lines follow the header in a fixed order, each after a newline.
      EXPECT_EQ(description(), "Instrument Errors:  The following device errors were detected:" + c.lines);
    }
    EXPECT_EQ(io().writes(), Texts{"*ESR?"});
  }
  // After a successful query the check's failure comes back as DISP_E_EXCEPTION.
  com::clear_error_info();
  // Two replies are queued: the error queue entry first, then the status read by the check that
  // runs after the query.
  io().reply("-113,\"Undefined header\"\n");
  io().reply("+32\n");
  // The query itself succeeded, so the check's E_FAIL comes back as DISP_E_EXCEPTION under the
  // query's context line.
  EXPECT_EQ(connection_.QueryInstrumentError(&number, &message), com::DISP_E_EXCEPTION);
  EXPECT_EQ(description(),
            "CQorConnectObject::QueryInstrumentError method failed.\n"
            "Instrument Errors:  The following device errors were detected:\nCommand Error");
  // An unreadable status is the component's failure under the check's context.
  EXPECT_THROW(connection_.CheckForDeviceErrors(), server::HResultError);
  EXPECT_EQ(description(),
            "CQorConnectObject::CheckForDeviceErrors method failed.\n"
            "CQorConnectObject::Query(*ESR?,0) failed.\nTimeout occurred");
}

TEST_F(qorconnectobject_test, error_queue_entries_by_field_count) {
  ASSERT_EQ(Connect(), com::S_OK);
  struct Case {
    const char* reply;
    std::int32_t number;
    std::string message;
  };
  // Two fields give the number and the message without its quotes; one field gives the number and
  // an empty message; three fields give the number and also leave the message empty.
  const Case cases[] = {
      {"-113,\"Undefined header\"\n", -113, "Undefined header"},
      {"+0\n", 0, ""},
      {"-222,\"Data out of range\",7\n", -222, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    io().reply(c.reply);
    // Seeded with stale values so that each case proves both outputs are written.
    std::int32_t number = 99;
    std::string message = "stale";
    ASSERT_EQ(connection_.QueryInstrumentError(&number, &message), com::S_OK) << description();
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(message, c.message);
  }
  // An empty line holds no number and fails with DISP_E_EXCEPTION.
  io().reply("\n");
  std::int32_t number = 0;
  std::string message;
  EXPECT_EQ(connection_.QueryInstrumentError(&number, &message), com::DISP_E_EXCEPTION);
  ASSERT_EQ(connection_.Close(), com::S_OK);
  // After Close the component is still held, but the query is refused because there is no
  // instrument connection.
  EXPECT_EQ(connection_.QueryInstrumentError(&number, &message), com::E_UNEXPECTED);
  EXPECT_EQ(description(),
            "CQorConnectObject::QueryInstrumentError method failed.\nThere is no connection to an instrument.");
}

TEST_F(qorconnectobject_test, put_io_adopts_a_component_and_releases_the_previous_one) {
  auto handed = com::make<ScriptedIO>();
  // The handed component reports itself already connected, so the connection takes its name and
  // ProgID from the component without calling CreateIO.
  handed->set_connected("GPIB0::3::INSTR");
  handed->set_prog_id("Handed.IO");
  ASSERT_EQ(connection_.put_IO(static_cast<io::IIO*>(handed.get())), com::S_OK);
  std::string text;
  ASSERT_EQ(connection_.get_ConnectionName(&text), com::S_OK);
  EXPECT_EQ(text, "GPIB0::3::INSTR");
  ASSERT_EQ(connection_.get_IOProgID(&text), com::S_OK);
  EXPECT_EQ(text, "Handed.IO");
  handed->clear_record();
  ASSERT_EQ(connection_.put_IO(static_cast<io::IIO*>(handed.get())), com::S_OK);  // the same object: nothing happens
  EXPECT_TRUE(handed->calls().empty());
  std::string model;
  handed->reply(kIdentity);
  handed->reply("\n");
  // ConnectInstrument works on an adopted component the same way it works on a created one.
  ASSERT_EQ(connection_.ConnectInstrument(&model), com::S_OK);
  // Passing null closes the current component and leaves the connection with none.
  ASSERT_EQ(connection_.put_IO(nullptr), com::S_OK);
  EXPECT_EQ(handed->calls().back(), "Close");
  EXPECT_FALSE(HasComponent());

  struct NotIO : com::Object<com::ISupportErrorInfo> {
    HRESULT InterfaceSupportsErrorInfo(const com::Guid&) override { return com::S_OK; }
  };
  auto other = com::make<NotIO>();
  // An object that lacks the I/O interface is refused with E_NOINTERFACE, under the no-component
  // message.
  EXPECT_EQ(connection_.put_IO(other.get()), com::E_NOINTERFACE);
  EXPECT_EQ(description(), "CQorConnectObject::put_IO method failed.\nThere is no I/O component loaded.");
}

TEST_F(qorconnectobject_test, verify_device_compares_what_is_given) {
  ASSERT_EQ(Connect(), com::S_OK);
  struct Case {
    std::optional<std::string> model, firmware, serial;
    bool matches;
  };
  // An omitted value is not compared, so a case that omits all three matches. Any given value that
  // differs from the identity makes the result false, while the call itself still succeeds.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, true},
      {"47310B", "A.04.00", "US40010101", true},
      {"47310A", std::nullopt, std::nullopt, false},
      {std::nullopt, "A.03.00", std::nullopt, false},
      {std::nullopt, std::nullopt, "US0", false},
  };
  for (const auto& c : cases) {
    com::VariantBool matches{};
    ASSERT_EQ(connection_.VerifyDevice(c.model, c.firmware, c.serial, &matches), com::S_OK);
    EXPECT_EQ(matches, com::to_variant_bool(c.matches)) << c.model.value_or("-") << c.firmware.value_or("-");
  }
}

TEST_F(qorconnectobject_test, definite_length_blocks_are_recognized) {
  // Wraps text in a byte array Variant, the only form that can count as a block.
  auto bytes = [](std::string_view text) {
    return Variant(com::SafeArray::bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  };
  struct Case {
    const char* name;
    Variant value;
    bool block;
  };
  // A block is "#", one digit n, then n digits giving the byte count, then that many bytes.
  // "#15hello" has n = 1 and a count of 5, followed by five bytes; extra bytes after them, such as
  // a line end, are allowed, but fewer bytes are not.
  const Case cases[] = {
      {"complete block", bytes("#15hello"), true},
      {"complete block and line end", bytes("#15hello\n"), true},
      {"shorter than its header says", bytes("#15hell"), false},
      {"header cut short", bytes("#2"), false},
      {"missing #", bytes("15hello"), false},
      {"non-digit length digit", bytes("#x5hello"), false},
      {"non-digit count", bytes("#1xhello"), false},
      {"empty array", bytes(""), false},
      // "#0" opens an indefinite-length block: its length is unknown, so it is never complete.
      {"indefinite-length block", bytes("#0hello\n"), false},
      {"array of integers", Variant(com::SafeArray::vector(com::VarType::I2, 8)), false},
      {"text", Variant("#15hello"), false},
      {"empty", Variant(), false},
  };
  // Integer arrays, text with the same characters, and an empty Variant all return false.
  for (const auto& c : cases) EXPECT_EQ(CQorConnectObject::IsDefiniteLengthBlock(c.value), c.block) << c.name;
}

}  // namespace
