// The socket component against the simulator's network front and against small servers
// that misbehave as the simulator cannot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "com/property_bag_object.h"
#include "fault_server.h"
#include "gpibsim/config.h"
#include "gpibsim/network_front.h"
#include "io/io.h"
#include "ioutils/read_object.h"
#include "qor_io_socket.h"

namespace iosocket::test {
namespace {

using Clock = std::chrono::steady_clock;

// Instrument 7 behaves; instrument 8 cuts its waveform blocks short and never answers a
// peak-to-peak query.
constexpr char kConfig[] = R"({"boards":[{"board":0,"pad":0,"devices":[
    {"pad":7,"points":1024,"serial":"LAN0007"},
    {"pad":8,"points":1024,"faults":[{"match":":WAV:DATA?","kind":"truncate"},
                                     {"match":":MEAS:VPP?","kind":"timeout"}]}]}]})";

// Creates the component through its class factory, without registration, asking for IIOGpib. A
// failed create leaves the pointer null, which SetUp asserts against.
com::Ptr<io::IIOGpib> create_component() {
  auto factory = com::factory<QorIOSocket>();
  com::Ptr<io::IIOGpib> io;
  (void)factory->CreateInstance(nullptr, io::IIOGpib::iid, io.put_void());
  return io;
}

// Takes the last published error, so each call also clears it before the next check.
std::string description() {
  auto info = com::take_error_info();
  return info ? info->description : std::string("(no error information)");
}

class qor_io_socket_test : public ::testing::Test {
 protected:
  // Each test gets a fresh simulator on system-chosen loopback ports and a new component with a
  // 1000 ms timeout. The timeout messages and the 2000 ms bound below depend on that value.
  void SetUp() override {
    auto config = gpibsim::parse_config(kConfig);
    ASSERT_TRUE(config.ok()) << config.error;
    std::string error;
    front_ = gpibsim::NetworkFront::start(config.config, "", "127.0.0.1", 0, &error);
    ASSERT_TRUE(front_) << error;
    ASSERT_EQ(front_->instruments().size(), 2u);
    io_ = create_component();
    ASSERT_TRUE(io_);
    ASSERT_EQ(io_->put_Timeout(1000), com::S_OK);
  }

  std::string resource(std::size_t instrument) const {
    // Instruments are listed in configuration order: index 0 is the well-behaved one and index 1
    // the faulty one.
    return "TCPIP0::127.0.0.1::" + std::to_string(front_->instruments()[instrument].port) + "::SOCKET";
  }

  // expected lets the failure tests check the read's code; the write before it must always
  // succeed.
  com::Ptr<io::IReadObject> query(const std::string& command, com::HRESULT expected = com::S_OK) {
    EXPECT_EQ(io_->WriteValue(com::Variant(command)), com::S_OK) << description();
    com::Ptr<io::IReadObject> reply;
    EXPECT_EQ(io_->get_ReadObject(&reply), expected) << command;
    return reply;
  }

  // The serial number from "*IDN?", through the field list as the server reads it.
  std::string serial_number() {
    auto reply = query("*IDN?");
    if (!reply) return {};
    com::Ptr<io::IFieldList> fields;
    EXPECT_EQ(reply->get_FieldList(&fields), com::S_OK);
    EXPECT_EQ(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::TextFields)), com::S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(fields->get_Count(&count), com::S_OK);
    EXPECT_EQ(count, 4);
    com::Variant serial;
    // Field 2 is the third comma-separated field of the identity reply, so field indices start at
    // 0.
    EXPECT_EQ(fields->get_Field(2, &serial), com::S_OK);
    auto text = serial.to_text();
    return text ? *text : std::string();
  }

  // A failure arrives before the timeout has passed twice over, and the component then
  // talks to a good instrument again.
  void expect_failure_then_recovery(const std::function<com::HRESULT()>& step, com::HRESULT code,
                                    const std::string& text) {
    const auto start = Clock::now();
    const com::HRESULT hr = step();
    // A name server that does not answer makes an unknown host a timeout of the lookup.
    if (!(code == com::IO_E_FAILED && hr == com::IO_E_TIMEOUT && text.starts_with("Cannot look up"))) {
      EXPECT_EQ(hr, code);
    }
    // The bound is twice the 1000 ms timeout, so the failure must come from a single wait, not a
    // second one.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    const std::string said = description();
    EXPECT_NE(said.find(text), std::string::npos) << "said: " << said;
    // Reconnecting to instrument 0 and reading its serial shows the failure left the component
    // usable.
    ASSERT_EQ(io_->Connect(com::Variant(resource(0))), com::S_OK) << description();
    EXPECT_EQ(serial_number(), "LAN0007");
  }

  std::unique_ptr<gpibsim::NetworkFront> front_;
  com::Ptr<io::IIOGpib> io_;
};

TEST_F(qor_io_socket_test, identifies_and_reads_a_whole_waveform_block) {
  ASSERT_EQ(io_->Connect(com::Variant(resource(0))), com::S_OK) << description();
  std::string name;
  ASSERT_EQ(io_->get_ConnectionName(&name), com::S_OK);
  EXPECT_EQ(name, resource(0));
  EXPECT_EQ(serial_number(), "LAN0007");

  // 1024 big-endian words hold line feeds among their bytes; the block arrives whole.
  auto reply = query(":WAV:DATA?");
  ASSERT_TRUE(reply);
  const auto& bytes = static_cast<ioutils::ReadObject*>(reply.get())->bytes();
  // The reply is the 6-byte header "#42048", 2048 data bytes and the line feed: 2055 bytes in all.
  ASSERT_EQ(bytes.size(), 6u + 2048u + 1u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "#42048");
  EXPECT_EQ(bytes.back(), '\n');
  com::Ptr<io::IFieldList> fields;
  ASSERT_EQ(reply->get_FieldList(&fields), com::S_OK);
  // In WordBlock mode the 2048 data bytes are read as 1024 words.
  ASSERT_EQ(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::WordBlock)), com::S_OK);
  com::Variant words;
  ASSERT_EQ(fields->get_Value(&words), com::S_OK);
  ASSERT_NE(words.array_if(), nullptr);
  EXPECT_EQ(words.array_if()->size(), 1024u);

  // The exchange after it is not disturbed by anything left of the block.
  EXPECT_EQ(serial_number(), "LAN0007");
}

TEST_F(qor_io_socket_test, raw_bytes_and_write_objects_travel_as_line_feed_messages) {
  ASSERT_EQ(io_->Connect(com::Variant(resource(0))), com::S_OK);
  const std::string command = "*IDN?";
  ASSERT_EQ(io_->WriteBytes(static_cast<std::int32_t>(command.size()), com::Variant(command)), com::S_OK);
  // Asks for up to 200 bytes; count returns how many were actually read.
  std::int32_t count = 200;
  com::Variant data;
  ASSERT_EQ(io_->ReadBytes(&count, &data), com::S_OK);
  // first(count) keeps only the bytes ReadBytes reports as read.
  const auto raw = data.array_if()->span<std::uint8_t>().first(static_cast<std::size_t>(count));
  const std::string text(raw.begin(), raw.end());
  // The reply up to its line feed, and the counted zero byte of a short read.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Corvane Technologies,47310B,LAN0007,A.04.00\n");
  EXPECT_EQ(text.back(), '\0');

  com::Ptr<io::IWrite> writer;
  ASSERT_EQ(io_->get_WriteObject(&writer), com::S_OK);
  // The command is built from the prefix and argument 1 and then sent. Reading it back as 2048
  // shows the setting reached the instrument.
  ASSERT_EQ(writer->SetCommand(":ACQ:POIN ", 0), com::S_OK);
  ASSERT_EQ(writer->SetArgument(1, com::Variant(std::int32_t{2048})), com::S_OK);
  ASSERT_EQ(writer->Write(com::Variant(std::string())), com::S_OK);
  com::Variant points;
  ASSERT_EQ(io_->QueryValue(com::Variant(":ACQ:POIN?"), &points), com::S_OK) << description();
  ASSERT_TRUE(points.to_i4().ok());
  EXPECT_EQ(*points.to_i4(), 2048);
}

TEST_F(qor_io_socket_test, refused_and_unknown_addresses_fail_clearly) {
  // closed_port gives a loopback port with no listener, so the connect is refused at once.
  const std::string refused = "TCPIP0::127.0.0.1::" + std::to_string(closed_port()) + "::SOCKET";
  com::VariantBool ok = com::VARIANT_TRUE;
  // CanConnect reports an unreachable address through its out value and still returns S_OK.
  EXPECT_EQ(io_->CanConnect(refused, &ok), com::S_OK);
  EXPECT_EQ(ok, com::VARIANT_FALSE);
  expect_failure_then_recovery([&] { return io_->Connect(com::Variant(refused)); }, com::IO_E_FAILED,
                               "Connection refused");
  // The .invalid top-level name never resolves, so this reaches the lookup failure.
  expect_failure_then_recovery([&] { return io_->Connect(com::Variant("TCPIP0::no-such-host.invalid::5025::SOCKET")); },
                               com::IO_E_FAILED, "the host \"no-such-host.invalid\"");
  // The connect-string parser refuses an INSTR resource before any network traffic.
  expect_failure_then_recovery([&] { return io_->Connect(com::Variant("TCPIP0::127.0.0.1::5025::INSTR")); },
                               com::IO_E_FAILED, "Bad Connect String");
  // Instrument 1 fails only in its replies, so it still accepts connections.
  EXPECT_EQ(io_->CanConnect(resource(1), &ok), com::S_OK);
  EXPECT_EQ(ok, com::VARIANT_TRUE);
}

TEST_F(qor_io_socket_test, replies_that_do_not_end_fail_within_the_timeout) {
  // 2054 is the 6-byte header plus 2048 data bytes. The block stops short, so the scanner still
  // holds its end when the timeout message is built.
  ASSERT_EQ(io_->Connect(com::Variant(resource(1))), com::S_OK);
  // The block announces 2048 bytes and stops at half of them.
  expect_failure_then_recovery([&] { return query(":WAV:DATA?", com::IO_E_TIMEOUT), com::IO_E_TIMEOUT; },
                               com::IO_E_TIMEOUT, "definite-length block ends at byte 2054");
  // Recovery left the component on instrument 0, so it is connected back to instrument 1 for the
  // next fault.
  ASSERT_EQ(io_->Connect(com::Variant(resource(1))), com::S_OK);
  // The comma operator makes the step return IO_E_TIMEOUT after query has already checked the real
  // code.
  expect_failure_then_recovery([&] { return query(":MEAS:VPP? CHAN1", com::IO_E_TIMEOUT), com::IO_E_TIMEOUT; },
                               com::IO_E_TIMEOUT, "Timeout occurred: the reply from");

  // The stall server sends 9 bytes with no line feed and then nothing more, so the read waits for
  // its full 1000 ms.
  FaultServer endless("1.2345E-3", FaultServer::After::stall);
  ASSERT_EQ(io_->Connect(com::Variant(endless.resource())), com::S_OK);
  expect_failure_then_recovery([&] { return query("*IDN?", com::IO_E_TIMEOUT), com::IO_E_TIMEOUT; },
                               com::IO_E_TIMEOUT, "within 1000 ms (9 bytes arrived)");
}

TEST_F(qor_io_socket_test, a_peer_that_closes_mid_reply_ends_the_session) {
  // "#15" announces a 5-byte block, but only "ab" follows before the close, so 5 bytes in all have
  // arrived when the close is seen.
  FaultServer closing("#15ab", FaultServer::After::close);
  ASSERT_EQ(io_->Connect(com::Variant(closing.resource())), com::S_OK);
  expect_failure_then_recovery([&] { return query(":WAV:DATA?", com::IO_E_FAILED), com::IO_E_FAILED; },
                               com::IO_E_FAILED, "closed the connection after 5 bytes of a reply");

  // Every new connection is served the same way, so this exchange fails as well. The stream is
  // then closed, and the next write asks for a new connect.
  ASSERT_EQ(io_->Connect(com::Variant(closing.resource())), com::S_OK);
  EXPECT_EQ(io_->WriteValue(com::Variant("*IDN?")), com::S_OK);
  com::Ptr<io::IReadObject> reply;
  EXPECT_EQ(io_->get_ReadObject(&reply), com::IO_E_FAILED);
  (void)com::take_error_info();
  // The closed session asks for a new connect rather than failing obscurely.
  EXPECT_EQ(io_->WriteValue(com::Variant("*IDN?")), com::IO_E_FAILED);
  EXPECT_EQ(description(), "Must connect to a device before attempting I/O.");
}

TEST_F(qor_io_socket_test, gpib_operations_fail_as_not_implemented_and_find_lists_nothing) {
  ASSERT_EQ(io_->Connect(com::Variant(resource(0))), com::S_OK);
  std::int16_t status = 0;
  // GPIB-only operations return E_NOTIMPL with a description that names the GPIB bus.
  EXPECT_EQ(io_->ReadStatusByte(&status), com::E_NOTIMPL);
  EXPECT_NE(description().find("belongs to the GPIB bus"), std::string::npos);
  EXPECT_EQ(io_->GoToLocal(), com::E_NOTIMPL);
  EXPECT_EQ(io_->TriggerDevices(com::Variant()), com::E_NOTIMPL);
  EXPECT_EQ(io_->EnableSrqEvents(1), com::E_NOTIMPL);
  EXPECT_EQ(io_->BusControl(1, 0), com::E_NOTIMPL);
  EXPECT_EQ(io_->put_PrimaryAddress(7), com::E_NOTIMPL);
  EXPECT_EQ(io_->put_AutoCheckErrors(com::VARIANT_TRUE), com::E_NOTIMPL);
  // The last refused call's error info carries the component's ProgID as its source, plus the help
  // file.
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "QorIOSocket.SOCKET.1");
  EXPECT_EQ(info->help_file, "QorIOUtils.hlp");
  // The device's own trigger is a common command.
  EXPECT_EQ(io_->Trigger(), com::S_OK);

  std::int32_t count = -1;
  com::Variant names;
  // A search over socket names succeeds with a zero count and an empty variant rather than
  // failing.
  EXPECT_EQ(io_->FindResources("TCPIP?*", &count, &names), com::S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.is_empty());
}

TEST_F(qor_io_socket_test, settings_persist_and_initialize_reconnects) {
  // 0 is accepted and -1 refused, so the valid timeout range starts at 0.
  ASSERT_EQ(io_->put_Timeout(0), com::S_OK);
  ASSERT_EQ(io_->put_Timeout(-1), com::IO_E_FAILED);
  ASSERT_EQ(io_->put_Timeout(1234), com::S_OK);
  ASSERT_EQ(io_->put_BufferSize(4096), com::S_OK);
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(io_->get_Initializer(&init), com::S_OK);
  // Initialize before any Connect has no address to reuse, so it fails and asks for a connect
  // string.
  EXPECT_EQ(init->Initialize(), com::IO_E_FAILED);
  EXPECT_NE(description().find("Must connect once with a connect string"), std::string::npos);
  auto bag = com::make<com::PropertyBagObject>();
  // Settings saved from one component and loaded into a new one must read back as an equal
  // property set.
  ASSERT_EQ(init->SaveProperties(bag.get()), com::S_OK);
  auto copy = create_component();
  com::Ptr<io::IInitialize> copy_init;
  ASSERT_EQ(copy->get_Initializer(&copy_init), com::S_OK);
  ASSERT_EQ(copy_init->LoadProperties(bag.get()), com::S_OK) << description();
  com::Variant saved, loaded;
  ASSERT_EQ(init->GetProperties(&saved), com::S_OK);
  ASSERT_EQ(copy_init->GetProperties(&loaded), com::S_OK);
  EXPECT_EQ(saved, loaded);

  ASSERT_EQ(io_->Connect(com::Variant(resource(0))), com::S_OK);
  // Close ends the session without detaching the initializer, so writes fail until Initialize
  // reconnects to the last address.
  ASSERT_EQ(init->Close(), com::S_OK);
  EXPECT_EQ(io_->WriteValue(com::Variant("*IDN?")), com::IO_E_FAILED);
  (void)com::take_error_info();
  ASSERT_EQ(init->Initialize(), com::S_OK) << description();
  EXPECT_EQ(serial_number(), "LAN0007");
}

}  // namespace
}  // namespace iosocket::test
