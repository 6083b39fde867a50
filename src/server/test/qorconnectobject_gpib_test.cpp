// CQorConnectObject through the GPIB component QorNI488, registered in this test's own
// registry, over the simulated bus and its 47310.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "server/commands47310.h"
#include "server/qorconnectobject.h"
#include "simulated_bus.h"

namespace {

using server::CQorConnectObject;

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

// Address 7: a well-behaved 47310B; 8: one that never answers "*IDN?"; 9: one that flags a
// command error on ":AUT".
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "model": "47310B", "serial": "US40010101", "firmware": "A.04.00", "options": ""},
  {"pad": 8, "model": "47310B", "faults": [{"match": "*IDN?", "kind": "timeout"}]},
  {"pad": 9, "model": "47310A", "faults": [{"match": ":AUT", "kind": "device_error", "esr": 32}]}]}]})";

class qorconnectobject_gpib_test : public ::testing::Test {
 protected:
  // Installs the bus once for the whole suite, before any test's SetUp; each test then opens its
  // own connection on the address it needs.
  static void SetUpTestSuite() { server::test::install_simulated_bus(kBus); }
  void SetUp() override {
    com::clear_error_info();
    // ConnectInstrument refuses to run without a command table, so every test installs one first.
    connection_.PutCommands(&commands_);
  }
  bool HasComponent() {
    com::Ptr<com::IUnknown> io;
    EXPECT_EQ(connection_.get_IO(&io), com::S_OK);
    // A null pointer from get_IO means the connection holds no component.
    return static_cast<bool>(io);
  }

  server::CCommands47310 commands_{"QorOrmelinZDXServer.Core47310.1"};
  CQorConnectObject connection_;
};

TEST_F(qorconnectobject_gpib_test, identifies_the_instrument_with_and_without_prog_id) {
  // Runs the same checks twice: once with an explicit ProgID, and once with none, so the
  // connection finds the component from the address alone.
  for (const auto& prog_id : {std::optional<std::string>("QorIONI488.GPIB"), std::optional<std::string>()}) {
    SCOPED_TRACE(prog_id.value_or("through the I/O manager"));
    ASSERT_EQ(connection_.CreateIO("GPIB0::7::INSTR", prog_id), com::S_OK) << description();
    std::string text;
    ASSERT_EQ(connection_.get_IOProgID(&text), com::S_OK);
    EXPECT_EQ(text, "QorIONI488.GPIB.1");  // the component names its versioned ProgID
    ASSERT_EQ(connection_.ConnectInstrument(&text), com::S_OK) << description();
    EXPECT_EQ(text, "47310B");
    ASSERT_EQ(connection_.get_InstrumentManufacturer(&text), com::S_OK);
    EXPECT_EQ(text, "Corvane Technologies");
    ASSERT_EQ(connection_.get_InstrumentSerialNumber(&text), com::S_OK);
    EXPECT_EQ(text, "US40010101");
    ASSERT_EQ(connection_.get_InstrumentFirmwareVersion(&text), com::S_OK);
    EXPECT_EQ(text, "A.04.00");
    ASSERT_EQ(connection_.get_ConnectedModel(&text), com::S_OK);
    EXPECT_EQ(text, "47310B");
    com::VariantBool gpib{};
    ASSERT_EQ(connection_.VerifyOption("GPIB", &gpib), com::S_OK);
    EXPECT_EQ(gpib, com::VARIANT_TRUE);
    com::Variant options;
    ASSERT_EQ(connection_.get_InstrumentOptions(&options), com::S_OK);
    ASSERT_TRUE(options.array_if());
    const auto installed = options.array_if()->span<std::string>();
    EXPECT_EQ(std::vector<std::string>(installed.begin(), installed.end()),
              (std::vector<std::string>{"GPIB Communication", "GPIB Communication"}));
    std::int32_t number = -1;
    ASSERT_EQ(connection_.QueryInstrumentError(&number, &text), com::S_OK) << description();
    // Zero is the number read back when the device's error queue has nothing to report.
    EXPECT_EQ(number, 0);
    // Closes and releases the component so that the second pass starts with none.
    ASSERT_EQ(connection_.CloseAndRelease(), com::S_OK);
  }
}

TEST_F(qorconnectobject_gpib_test, a_silent_instrument_fails_the_connection_and_leaves_no_component) {
  ASSERT_EQ(connection_.CreateIO("GPIB0::8::INSTR", "QorIONI488.GPIB"), com::S_OK) << description();
  // A short timeout keeps the wait for the unanswered "*IDN?" brief.
  ASSERT_EQ(connection_.put_Timeout(300), com::S_OK);
  std::string model;
  EXPECT_EQ(connection_.ConnectInstrument(&model), com::IO_E_TIMEOUT);
  const auto text = description();
  // The description opens with the two context lines and carries the component's timeout text
  // further on.
  EXPECT_EQ(text.rfind("CQorConnectObject::ConnectInstrument method failed.\n"
                       "The attempted instrument connection failed.\n", 0), 0u) << text;
  EXPECT_NE(text.find("Timeout occurred"), std::string::npos) << text;
  // A failed connection releases the component as well.
  EXPECT_FALSE(HasComponent());
}

TEST_F(qorconnectobject_gpib_test, a_device_error_is_reported_by_class) {
  ASSERT_EQ(connection_.CreateIO("GPIB0::9::INSTR", "QorIONI488.GPIB"), com::S_OK) << description();
  std::string model;
  ASSERT_EQ(connection_.ConnectInstrument(&model), com::S_OK) << description();
  // Device errors are read only while this flag is set; the send then makes address 9 flag its
  // command error.
  ASSERT_EQ(connection_.put_DetectDeviceErrors(com::VARIANT_TRUE), com::S_OK);
  ASSERT_EQ(connection_.Send(":AUT"), com::S_OK) << description();
  // Cleared so that the description read afterwards comes from the check alone.
  com::clear_error_info();
  try {
    connection_.CheckForDeviceErrors();
    ADD_FAILURE() << "no device error";
  } catch (const server::HResultError& e) {
    // The check throws E_FAIL, not the code of any component call.
    EXPECT_EQ(e.hr(), com::E_FAIL);
  }
  // The register value 32 from the bus description maps to the single line Command Error.
  EXPECT_EQ(description(), "Instrument Errors:  The following device errors were detected:\nCommand Error");
  // Reading the register cleared it.
  EXPECT_NO_THROW(connection_.CheckForDeviceErrors());
}

}  // namespace
