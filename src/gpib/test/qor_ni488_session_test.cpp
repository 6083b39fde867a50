// The component over the simulated bus: connect strings, properties, raw and formatted I/O.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "com/dispatch_client.h"
#include "com/property_bag_object.h"
#include "gpibsim_fixture.h"
#include "ioutils/read_object.h"

namespace gpib::test {
namespace {

using qor_ni488_test = GpibsimFixture;

// Reads one reply and returns its value as text, or an empty string when no read object came back
// or the value has no text form; failures are recorded, not fatal, so the caller's own check still
// runs.
std::string reply_text(io::IIOGpib& io) {
  com::Ptr<io::IReadObject> reply;
  EXPECT_EQ(io.get_ReadObject(&reply), com::S_OK);
  com::Variant value;
  if (reply) {
    EXPECT_EQ(reply->get_Value(&value), com::S_OK);
  }
  auto text = value.to_text();
  return text ? *text : std::string();
}

TEST_F(qor_ni488_test, connect_string_opens_board_and_address_and_is_kept_as_given) {
  // A lower-case board and INSTR suffix are accepted, and the name is kept exactly as typed.
  auto& io = connected("gpib0::7::instr");
  std::string name;
  EXPECT_EQ(io.get_ConnectionName(&name), com::S_OK);
  EXPECT_EQ(name, "gpib0::7::instr");
  std::int16_t board = 0, primary = 0, secondary = 0;
  EXPECT_EQ(io.get_BoardNumber(&board), com::S_OK);
  EXPECT_EQ(io.get_PrimaryAddress(&primary), com::S_OK);
  EXPECT_EQ(io.get_SecondaryAddress(&secondary), com::S_OK);
  EXPECT_EQ(board, 0);
  EXPECT_EQ(primary, 7);
  // -1 stands for no secondary address in the connect string.
  EXPECT_EQ(secondary, -1);
  EXPECT_EQ(io.WriteValue(com::Variant("*IDN?")), com::S_OK);
  // The simulated device's identity reply contains "47310"; finding it shows that the write and
  // the read reached the device at that address.
  EXPECT_NE(reply_text(io).find("47310"), std::string::npos);
}

TEST_F(qor_ni488_test, secondary_address_reaches_the_device_that_uses_it) {
  // Replaces the simulated bus with one device at primary 9, secondary 96, so a reply shows that
  // the secondary address from the string was used.
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":9,"sad":96}]}]})");
  auto& io = connected("GPIB0::9::96");
  std::int16_t secondary = 0;
  EXPECT_EQ(io.get_SecondaryAddress(&secondary), com::S_OK);
  EXPECT_EQ(secondary, 96);
  EXPECT_EQ(io.WriteValue(com::Variant("*IDN?")), com::S_OK);
  EXPECT_NE(reply_text(io).find("47310"), std::string::npos);
}

TEST_F(qor_ni488_test, malformed_connect_strings_are_refused_and_leave_no_session) {
  auto io = create_component();
  const std::string very_long(100000, '7');
  // Each string is refused with the same message and context 40, including digit runs far too long
  // to fit any integer; after each refusal the name still reads "Not Connected", so no session was
  // opened.
  for (const std::string& bad : std::initializer_list<std::string>{"GPIB12::3", "", "GPI", "::::", "COM1", "GPIB-1::7", "GPIB99999999999999999999",
                                "GPIB" + very_long, "GPIB0::" + very_long}) {
    expect_failure(io->Connect(com::Variant(bad)), {com::IO_E_FAILED, "Bad Connect String", 40});
    std::string name;
    EXPECT_EQ(io->get_ConnectionName(&name), com::S_OK);
    EXPECT_EQ(name, "Not Connected") << bad;
  }
  // Well-formed but with an address no bus has: the library refuses it.
  expect_failure(io->Connect(com::Variant("GPIB0::77")), {com::IO_E_FAILED, "Could not open instrument.", 40});
  com::VariantBool ok = com::VARIANT_TRUE;
  // CanConnect reports the bad string through its flag and still returns S_OK; the flag starts
  // true so that a value never written would show.
  EXPECT_EQ(io->CanConnect("GPIB0::" + very_long, &ok), com::S_OK);
  EXPECT_EQ(ok, com::VARIANT_FALSE);
}

TEST_F(qor_ni488_test, connect_without_a_name_builds_it_from_the_address_properties) {
  auto io = create_component();
  // An empty variant counts as no name, and with no board and primary address set there is nothing
  // to build the name from.
  expect_failure(io->Connect(com::Variant()),
                 {com::IO_E_FAILED, "Must set Board Number and Primary Address before connecting without a name.", 40});
  EXPECT_EQ(io->put_BoardNumber(0), com::S_OK);
  EXPECT_EQ(io->put_PrimaryAddress(7), com::S_OK);
  // Variant::missing() also means no name; with board 0 and primary 7 set, the name is built from
  // them.
  EXPECT_EQ(io->Connect(com::Variant::missing()), com::S_OK);
  std::string name;
  EXPECT_EQ(io->get_ConnectionName(&name), com::S_OK);
  EXPECT_EQ(name, "GPIB0::7");
  // Address changes wait for the session's end; Close forgets the board.
  expect_failure(io->put_BoardNumber(1), {com::IO_E_FAILED, "Must close before changing Board Number.", 7},
                 io::IID_IIOGpib);
  expect_failure(io->put_PrimaryAddress(3), {com::IO_E_FAILED, "Must close before changing Primary Address.", 8},
                 io::IID_IIOGpib);
  expect_failure(io->put_SecondaryAddress(96),
                 {com::IO_E_FAILED, "Must close before changing Secondary Address.", 10}, io::IID_IIOGpib);
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(io->get_Initializer(&init), com::S_OK);
  // After Close the board reads -1 again, so Initialize, which needs board and primary address,
  // fails with context 92 on IInitialize.
  EXPECT_EQ(init->Close(), com::S_OK);
  std::int16_t board = 0;
  EXPECT_EQ(io->get_BoardNumber(&board), com::S_OK);
  EXPECT_EQ(board, -1);
  expect_failure(init->Initialize(),
                 {com::IO_E_FAILED, "Must set Board Number and Primary Address befor Initiailze is called.", 92},
                 io::IID_IInitialize);
}

// Each put is rounded up to the next timeout step the library offers: 2 becomes 3, 1001 becomes
// 3000, 5000 becomes 10000 and 30001 becomes 100000; 0 stays 0, and a negative value such as -5 is
// kept as the smallest step, 1.
TEST_F(qor_ni488_test, timeout_is_kept_as_the_library_step_at_or_above_it) {
  auto io = create_component();
  struct Case {
    std::int32_t put, kept;
  };
  for (auto [put, kept] : {Case{5000, 10000}, Case{0, 0}, Case{-5, 1}, Case{1, 1}, Case{2, 3}, Case{1000, 1000},
                           Case{1001, 3000}, Case{30000, 30000}, Case{30001, 100000}}) {
    EXPECT_EQ(io->put_Timeout(put), com::S_OK);
    std::int32_t read = -1;
    EXPECT_EQ(io->get_Timeout(&read), com::S_OK);
    EXPECT_EQ(read, kept) << put;
  }
}

// Refused values leave the defaults in place: T1Delay stays 1 after 4 is refused (valid 1-3), and
// BufferSize stays 1024 after 1 is refused, 2 being the least it takes.
TEST_F(qor_ni488_test, out_of_range_settings_fail_and_change_nothing) {
  auto io = create_component();
  expect_failure(io->put_T1Delay(4), {com::IO_E_FAILED, "T1Delay value out of range.  Valid range is 1-3.", 74},
                 io::IID_IIOGpib);
  std::int32_t delay = 0;
  EXPECT_EQ(io->get_T1Delay(&delay), com::S_OK);
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(io->put_BufferSize(1), com::IO_E_FAILED);
  std::int32_t size = 0;
  EXPECT_EQ(io->get_BufferSize(&size), com::S_OK);
  EXPECT_EQ(size, 1024);
}

TEST_F(qor_ni488_test, short_raw_read_is_closed_with_a_counted_zero_byte) {
  auto& io = connected();
  EXPECT_EQ(io.put_Timeout(100), com::S_OK);
  EXPECT_EQ(io.WriteValue(com::Variant(":WAV:POIN?")), com::S_OK);
  std::int32_t count = 100;
  com::Variant data;
  // Asks for up to 100 bytes; the reply is shorter, and count comes back as the bytes read plus
  // the zero that closes them.
  EXPECT_EQ(io.ReadBytes(&count, &data), com::S_OK);
  // "1024\n": five bytes and the zero.
  EXPECT_EQ(count, 6);
  auto bytes = data.array_if()->span<std::uint8_t>();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "1024\n");
  EXPECT_EQ(bytes[5], 0);
}

TEST_F(qor_ni488_test, write_terminator_is_appended_to_raw_writes) {
  auto& io = connected();
  EXPECT_EQ(io.put_WriteTerminator(10), com::S_OK);
  const std::uint8_t command[] = {'*', 'R', 'S', 'T', ';', '*', 'C', 'L', 'S'};
  // Four of the nine bytes: the count bounds the write, the line feed ends the message.
  EXPECT_EQ(io.WriteBytes(4, com::Variant(com::SafeArray::bytes(command))), com::S_OK);
  // A zero count with an empty variant succeeds with no data at all.
  EXPECT_EQ(io.WriteBytes(0, com::Variant()), com::S_OK);
  expect_failure(io.WriteBytes(-1, com::Variant()), {com::IO_E_FAILED, "Negative Length is invalid.", 1});
  // The trace holds a single write, so neither the zero-count call nor the refused negative one
  // reached the bus, and the data written was exactly "*RST".
  auto lines = trace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(R"("data":"*RST")"), std::string::npos) << lines[0];
}

TEST_F(qor_ni488_test, long_reply_arrives_whole_in_one_read_object) {
  // 100000 points make a 200000-byte block, whose header "#6200000" is "#6" followed by six length
  // digits, 8 bytes in all.
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7,"points":100000}]}]})");
  auto& io = connected();
  EXPECT_EQ(io.WriteValue(com::Variant(":WAV:DATA?")), com::S_OK);
  com::Ptr<io::IReadObject> reply;
  // The reply is far larger than one chunk, yet a single get_ReadObject gathers every chunk into
  // one object.
  ASSERT_EQ(io.get_ReadObject(&reply), com::S_OK);
  auto* object = static_cast<ioutils::ReadObject*>(reply.get());
  // "#6200000", the data and the line feed: the END that closed it was not waited past.
  EXPECT_EQ(object->bytes().size(), 8u + 200000u + 1u);
}

TEST_F(qor_ni488_test, timed_out_and_unheard_exchanges_report_the_library_error) {
  auto& io = connected();
  // With a short timeout, the read of the :MEAS:VPP? reply times out and fails with the library's
  // timeout under get_ReadObject's context, 52.
  EXPECT_EQ(io.put_Timeout(30), com::S_OK);
  EXPECT_EQ(io.WriteValue(com::Variant(":MEAS:VPP?")), com::S_OK);
  com::Ptr<io::IReadObject> reply;
  expect_failure(io.get_ReadObject(&reply), {com::IO_E_TIMEOUT, "Timeout occurred", 52});

  auto nobody = create_component();
  // Nothing listens at address 5 on the simulated bus, yet Connect succeeds; only the first
  // transfer finds no listener.
  ASSERT_EQ(nobody->Connect(com::Variant("GPIB0::5")), com::S_OK);
  // Formatted I/O fails as the operation that was called, not as the raw write inside it.
  expect_failure(nobody->WriteValue(com::Variant("*IDN?")), {com::IO_E_FAILED, "No Listeners on the GPIB board", 50});
  com::Variant answer;
  expect_failure(nobody->QueryValue(com::Variant("*IDN?"), &answer),
                 {com::IO_E_FAILED, "No Listeners on the GPIB board", 51});
  // ReadValue on the timed-out session fails the same way, under its own context, 44.
  expect_failure(io.ReadValue(&answer, "K"), {com::IO_E_TIMEOUT, "Timeout occurred", 44});
}

TEST_F(qor_ni488_test, automatic_error_check_reports_the_event_status_bit) {
  auto& io = connected();
  // Every event status bit reaches the status byte.
  EXPECT_EQ(io.WriteValue(com::Variant("*ESE 255")), com::S_OK);
  // With automatic checking on, a write that leaves an event status bit set fails with
  // IO_E_EVENT_STATUS; *CLS first clears any bit left from earlier.
  EXPECT_EQ(io.put_AutoCheckErrors(com::VARIANT_TRUE), com::S_OK);
  EXPECT_EQ(io.WriteValue(com::Variant("*CLS")), com::S_OK);
  // ":AUT" leaves an event status bit set on the simulated device, so the write itself fails,
  // under WriteValue's context, 50.
  expect_failure(io.WriteValue(com::Variant(":AUT")), {com::IO_E_EVENT_STATUS, "Event Status Bit is asserted", 50});
  EXPECT_EQ(io.WriteValue(com::Variant("*CLS")), com::S_OK);
  com::Variant points;
  // After *CLS the bit is gone and the query goes through, with "1024" converted to an integer.
  EXPECT_EQ(io.QueryValue(com::Variant(":WAV:POIN?"), &points), com::S_OK);
  EXPECT_EQ(points.to_i4().value(), 1024);
}

TEST_F(qor_ni488_test, write_object_composes_command_and_value_into_one_message) {
  auto& io = connected();
  com::Ptr<io::IWrite> writer;
  ASSERT_EQ(io.get_WriteObject(&writer), com::S_OK);
  // The trailing space of the command and the value 0.5 of argument 1 end up in a single traced
  // write, ":TIM:RANG 0.5".
  EXPECT_EQ(writer->SetCommand(":TIM:RANG ", 0), com::S_OK);
  EXPECT_EQ(writer->SetArgument(1, com::Variant(0.5)), com::S_OK);
  EXPECT_EQ(writer->Write(com::Variant("")), com::S_OK);
  auto lines = trace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(":TIM:RANG 0.5"), std::string::npos) << lines[0];
}

TEST_F(qor_ni488_test, every_failure_carries_source_help_file_and_context) {
  auto io = create_component();
  // Every I/O operation on an unconnected component fails with this message; the context number
  // differs from one operation to the next, and each case names the interface id expected with it.
  const std::string must = "Must connect to a device before attempting I/O.";
  std::int16_t status = 0;
  std::int32_t value = 0;
  com::VariantBool flag = com::VARIANT_FALSE;
  com::Ptr<io::IReadObject> reply;
  com::Variant data;
  struct Case {
    std::function<com::HRESULT()> call;
    Failure expected;
    com::Guid iid;
  };
  // The lambdas capture the locals above by reference, so those out parameters must outlive the
  // loop over this table.
  const Case cases[] = {
      {[&] { return io->Clear(); }, {com::IO_E_FAILED, must, 35}, io::IID_IIO},
      {[&] { return io->get_ReadObject(&reply); }, {com::IO_E_FAILED, must, 52}, io::IID_IIO},
      {[&] { return io->ReadValue(&data, "K"); }, {com::IO_E_FAILED, must, 44}, io::IID_IIO},
      {[&] { return io->QueryValue(com::Variant("*IDN?"), &data); }, {com::IO_E_FAILED, must, 51}, io::IID_IIO},
      {[&] { return io->WriteValue(com::Variant("*IDN?")); }, {com::IO_E_FAILED, must, 50}, io::IID_IIO},
      {[&] { std::int32_t count = 4; return io->ReadBytes(&count, &data); }, {com::IO_E_FAILED, must, 53}, io::IID_IIO},
      {[&] { return io->WriteBytes(1, com::Variant("x")); }, {com::IO_E_FAILED, must, 59}, io::IID_IIOControl},
      {[&] { return io->get_AttentionStatus(&flag); }, {com::IO_E_FAILED, must, 5}, io::IID_IIOControl},
      {[&] { return io->TriggerDevices(com::Variant()); }, {com::IO_E_FAILED, must, 122}, io::IID_IIOGpib},
      {[&] { return io->FlushServiceRequests(); }, {com::IO_E_FAILED, must, 153}, io::IID_IIOGpib},
      {[&] { return io->LocalLockout(); }, {com::IO_E_FAILED, must, 135}, io::IID_IIOGpib},
      {[&] { return io->PassControl(3); }, {com::IO_E_FAILED, must, 136}, io::IID_IIOGpib},
      {[&] { return io->RemoteEnable(); }, {com::IO_E_FAILED, must, 137}, io::IID_IIOGpib},
      {[&] { return io->get_RemoteStatus(&flag); }, {com::IO_E_FAILED, must, 9}, io::IID_IIOGpib},
      {[&] { return io->put_RemoteEnableState(com::VARIANT_TRUE); }, {com::IO_E_FAILED, must, 9}, io::IID_IIOGpib},
      {[&] { return io->SendCommandBytes(com::Variant()); }, {com::IO_E_FAILED, must, 138}, io::IID_IIOGpib},
      {[&] { return io->WaitForServiceRequest(10, &status); }, {com::IO_E_FAILED, must, 141}, io::IID_IIOGpib},
      {[&] { return io->ReadStatusByte(&status); }, {com::IO_E_FAILED, must, 139}, io::IID_IIOGpib},
      {[&] { return io->Trigger(); }, {com::IO_E_FAILED, must, 140}, io::IID_IIOGpib},
      {[&] { return io->GoToLocal(); }, {com::IO_E_FAILED, must, 134}, io::IID_IIOGpib},
      {[&] { return io->BusStatus(5, &value); }, {com::IO_E_FAILED, must, 109}, io::IID_IIOGpib},
      {[&] { return io->BusControl(3, 0); },
       {com::IO_E_FAILED, "Error::Unknown GPIB Control request.", 97},
       io::IID_IIOGpib},
      {[&] { return io->EnableSrqEvents(4); }, {com::IO_E_FAILED, "Invalid SRQ Event Mechanism", 131}, io::IID_IIOGpib},
      {[&] { return io->EnableSrqEvents(3); },
       {com::IO_E_FAILED,
        "This NI-488-based GPIB Server does not currently support the asynchronous event Mechanism for SRQ's.", 131},
       io::IID_IIOGpib},
      {[&] { return io->DisableSrqEvents(2); },
       {com::IO_E_FAILED, "Currently IO_Event_Fired Mechanism not supported for SRQ's.", 129},
       io::IID_IIOGpib},
      {[&] { return io->Reserved19(com::Variant()); }, {com::E_NOTIMPL, "Not Implemented", 2}, io::IID_IIO},
      {[&] { return io->Reserved40(com::Variant(), com::Variant()); },
       {com::E_NOTIMPL, "Not Implemented", 2},
       io::IID_IIOControl},
      {[&] { return io->Reserved71(com::Variant(), com::Variant(), com::Variant()); },
       {com::E_NOTIMPL, "Not Implemented", 2},
       io::IID_IIOGpib},
  };
  // Runs each call and checks its code, message, context and interface together.
  for (const auto& c : cases) expect_failure(c.call(), c.expected, c.iid);
  // Mechanism 1 is accepted even with no connection, unlike 2, 3 and 4 in the table.
  EXPECT_EQ(io->EnableSrqEvents(1), com::S_OK);
  EXPECT_EQ(io->DisableSrqEvents(1), com::S_OK);
}

TEST_F(qor_ni488_test, persisted_properties_round_trip_through_a_property_bag) {
  auto io = create_component();
  ASSERT_EQ(io->put_Timeout(5000), com::S_OK);
  ASSERT_EQ(io->put_BufferSize(4096), com::S_OK);
  ASSERT_EQ(io->put_ReadTerminator(10), com::S_OK);
  ASSERT_EQ(io->put_WriteTerminator(13), com::S_OK);
  ASSERT_EQ(io->put_AutoCheckErrors(com::VARIANT_TRUE), com::S_OK);
  ASSERT_EQ(io->put_BoardNumber(0), com::S_OK);
  ASSERT_EQ(io->put_PrimaryAddress(7), com::S_OK);
  ASSERT_EQ(io->put_T1Delay(2), com::S_OK);
  ASSERT_EQ(io->put_InstanceName("bench scope"), com::S_OK);
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(io->get_Initializer(&init), com::S_OK);
  auto bag = com::make<com::PropertyBagObject>();
  // Saves every persisted property into a fresh bag, which is then loaded into a second component.
  ASSERT_EQ(init->SaveProperties(bag.get()), com::S_OK);

  auto copy = create_component();
  com::Ptr<io::IInitialize> copy_init;
  ASSERT_EQ(copy->get_Initializer(&copy_init), com::S_OK);
  ASSERT_EQ(copy_init->LoadProperties(bag.get()), com::S_OK);
  com::Variant saved, loaded;
  ASSERT_EQ(init->GetProperties(&saved), com::S_OK);
  ASSERT_EQ(copy_init->GetProperties(&loaded), com::S_OK);
  // The property tables read back from both components are equal, so the round trip lost or
  // changed nothing.
  EXPECT_EQ(saved, loaded);

  const com::SafeArray* table = loaded.array_if();
  ASSERT_NE(table, nullptr);
  // The table is two rows by one column per persisted property: row 0 holds the names and row 1
  // the values, in the order listed below.
  ASSERT_EQ(table->dims(), 2u);
  ASSERT_EQ(table->bounds()[0].count, 2u);
  ASSERT_EQ(table->bounds()[1].count, io::kPersistedProperties.size());
  const char* names[] = {"LogInterface", "InstanceName", "BufferSize", "ReadTerminator", "Timeout",
                         "WriteTerminator", "AutoCheckErrors", "BoardNumber", "PrimaryAddress",
                         "SecondaryAddress", "T1Delay"};
  for (std::int32_t c = 0; c < 11; ++c) EXPECT_EQ(table->get({0, c})->to_text().value(), names[c]);
  EXPECT_EQ(table->get({1, 1})->to_text().value(), "bench scope");
  // Timeout was put as 5000 but is saved as the step kept for it, 10000.
  EXPECT_EQ(table->get({1, 4})->to_i4().value(), 10000);
  EXPECT_EQ(table->get({1, 8})->to_i4().value(), 7);
  // The loaded address opens a session.
  EXPECT_EQ(copy_init->Initialize(), com::S_OK);
  std::string name;
  EXPECT_EQ(copy->get_ConnectionName(&name), com::S_OK);
  EXPECT_EQ(name, "GPIB0::7");
}

TEST_F(qor_ni488_test, a_bag_with_a_buffer_too_small_to_read_into_still_loads_whole) {
  // A stored BufferSize of 0 or 1 is raised to 2, the least that can be read into, whereas
  // put_BufferSize(1) is refused; the other stored properties load as usual.
  for (std::int32_t stored : {0, 1}) {
    SCOPED_TRACE(stored);
    auto bag = com::make<com::PropertyBagObject>();
    ASSERT_EQ(bag->Write("BufferSize", com::Variant(stored)), com::S_OK);
    ASSERT_EQ(bag->Write("Timeout", com::Variant(std::int32_t{300})), com::S_OK);
    ASSERT_EQ(bag->Write("T1Delay", com::Variant(std::int32_t{3})), com::S_OK);
    auto io = create_component();
    com::Ptr<io::IInitialize> init;
    ASSERT_EQ(io->get_Initializer(&init), com::S_OK);
    ASSERT_EQ(init->LoadProperties(bag.get()), com::S_OK);
    std::int32_t size = 0, timeout = 0, delay = 0;
    EXPECT_EQ(io->get_BufferSize(&size), com::S_OK);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(io->get_Timeout(&timeout), com::S_OK);
    EXPECT_EQ(timeout, 300);
    EXPECT_EQ(io->get_T1Delay(&delay), com::S_OK);
    EXPECT_EQ(delay, 3);
  }
  // A value the component refuses fails the load, but the properties after it still load.
  auto bag = com::make<com::PropertyBagObject>();
  ASSERT_EQ(bag->Write("BufferSize", com::Variant(std::int32_t{-5})), com::S_OK);
  ASSERT_EQ(bag->Write("Timeout", com::Variant(std::int32_t{300})), com::S_OK);
  auto io = create_component();
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(io->get_Initializer(&init), com::S_OK);
  // A negative size is refused and fails the whole load with context 0, yet Timeout, also in the
  // bag, still arrives as 300.
  expect_failure(init->LoadProperties(bag.get()), {com::IO_E_FAILED, "BufferSize must be at least 2.", 0});
  std::int32_t timeout = 0;
  EXPECT_EQ(io->get_Timeout(&timeout), com::S_OK);
  EXPECT_EQ(timeout, 300);
}

TEST_F(qor_ni488_test, every_operation_is_reached_by_name) {
  auto& io = connected();
  // Properties and methods are reached through the dispatch interface by their names, with values
  // passed as variants.
  EXPECT_EQ(com::put_property(&io, "Timeout", com::Variant(std::int32_t{300})), com::S_OK);
  EXPECT_EQ(com::get_property(&io, "Timeout").value().to_i4().value(), 300);
  EXPECT_EQ(com::get_property(&io, "InterfaceType").value().to_text().value(), "GPIB");
  auto answer = com::call_method(&io, "QueryValue", {com::Variant(":WAV:POIN?")});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->to_i4().value(), 1024);
  // An unknown name gives an error result instead of a call.
  auto unknown = com::call_method(&io, "NoSuchOperation", {});
  EXPECT_FALSE(unknown.ok());
}

}  // namespace
}  // namespace gpib::test
