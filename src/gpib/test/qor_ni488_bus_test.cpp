// Bus-level operations, service requests and the search for instruments, over the
// simulated bus.
#include <gtest/gtest.h>

#include <string>

#include "gpibsim_fixture.h"

namespace gpib::test {
namespace {

using qor_ni488_bus_test = GpibsimFixture;

// Builds the one-dimensional I2 safe array of bus addresses that TriggerDevices takes.
com::Variant addresses(std::initializer_list<std::int16_t> list) {
  auto array = com::SafeArray::vector(com::VarType::I2, static_cast<std::uint32_t>(list.size()));
  std::copy(list.begin(), list.end(), array.span<std::int16_t>().begin());
  return com::Variant(std::move(array));
}

TEST_F(qor_ni488_bus_test, find_resources_lists_the_listeners_of_every_board) {
  // Two listeners, at 7 and 12, on board 0, whose own address is 0.
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7},{"pad":12}]}]})");
  auto io = create_component();
  std::int32_t count = -1;
  com::Variant names;
  // Names come back in address order, in the full "GPIBn::pad::INSTR" form.
  ASSERT_EQ(io->FindResources("GPIB*", &count, &names), com::S_OK);
  ASSERT_EQ(count, 2);
  auto found = names.array_if()->span<std::string>();
  EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()),
            (std::vector<std::string>{"GPIB0::7::INSTR", "GPIB0::12::INSTR"}));

  count = -1;
  // Lower case is accepted, and so is an expression without the trailing star.
  ASSERT_EQ(io->FindResources("gpib0", &count, &names), com::S_OK);
  EXPECT_EQ(count, 2);
  count = -1;
  // This expression is accepted but finds nothing.
  EXPECT_EQ(io->FindResources("?*INSTR", &count, &names), com::S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(qor_ni488_bus_test, find_resources_refuses_bad_expressions_and_open_sessions) {
  auto io = create_component();
  std::int32_t count = 0;
  com::Variant names;
  // The help context is 107 both for a malformed expression and for an open session.
  expect_failure(io->FindResources("GPIBX", &count, &names),
                 {com::IO_E_FIND_EXPRESSION, R"(Incorrect GPIB expression, must be in form of "GPIB[0-9][*]".)", 107});
  // Once Connect has opened a session, FindResources is refused until it is closed.
  ASSERT_EQ(io->Connect(com::Variant("GPIB0::7")), com::S_OK);
  expect_failure(io->FindResources("GPIB*", &count, &names),
                 {com::IO_E_FAILED, "Must close the session before object can be used for Find().", 107});
}

TEST_F(qor_ni488_bus_test, wait_for_service_request_times_out_and_keeps_the_timeout) {
  auto& io = connected();
  // The wait has a timeout of its own. After it expires, the session timeout set here must still
  // read back as 1000.
  ASSERT_EQ(io.put_Timeout(1000), com::S_OK);
  std::int16_t status = -1;
  expect_failure(io.WaitForServiceRequest(30, &status),
                 {com::IO_E_TIMEOUT, "No SRQ's detected, timeout occurred!", 141}, io::IID_IIOGpib);
  std::int32_t timeout = 0;
  EXPECT_EQ(io.get_Timeout(&timeout), com::S_OK);
  EXPECT_EQ(timeout, 1000);
}

TEST_F(qor_ni488_bus_test, service_request_is_answered_with_the_polled_status_byte) {
  // The srq fault makes device 7 request service once it receives *OPC.
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7,"faults":[{"match":"*OPC","kind":"srq"}]}]}]})");
  auto& io = connected();
  ASSERT_EQ(io.WriteValue(com::Variant("*OPC")), com::S_OK);
  std::int16_t status = 0;
  ASSERT_EQ(io.WaitForServiceRequest(1000, &status), com::S_OK);
  // 0x40 is the RQS bit of the polled status byte.
  EXPECT_TRUE(status & 0x40) << status;
  EXPECT_EQ(io.FlushServiceRequests(), com::S_OK);
}

TEST_F(qor_ni488_bus_test, trigger_devices_takes_an_address_list_ended_by_minus_one) {
  auto& io = connected();
  // The list must end with -1. An empty Variant is also accepted.
  EXPECT_EQ(io.TriggerDevices(addresses({5, 7, -1})), com::S_OK);
  EXPECT_EQ(io.TriggerDevices(com::Variant()), com::S_OK);
  // The list reaches the library as given: an address no bus has is refused by it.
  expect_failure(io.TriggerDevices(addresses({5, 40, -1})),
                 {com::IO_E_FAILED, "Invalid argument to function call", 122}, io::IID_IIOGpib);
  // Without the -1 terminator the list is refused by the component itself.
  expect_failure(io.TriggerDevices(addresses({5, 7})),
                 {com::IO_E_FAILED, "Address list not terminated with -1.", 122}, io::IID_IIOGpib);
  expect_failure(io.TriggerDevices(com::Variant("5,7,-1")), {com::IO_E_FAILED, "Addresses Must be an array!", 122},
                 io::IID_IIOGpib);
  // An R8 array is refused for its element type, while the I2 lists above and the I4 array below
  // are accepted.
  expect_failure(io.TriggerDevices(com::Variant(com::SafeArray::vector(com::VarType::R8, 3))),
                 {com::IO_E_FAILED, "Unsupported Data type for argument conversion.", 122}, io::IID_IIOGpib);
  // Forty I4 elements, the last set to -1 and the rest zero, are refused with IO_E_FAILED; only
  // the HRESULT is checked.
  auto too_long = com::SafeArray::vector(com::VarType::I4, 40);
  too_long.span<std::int32_t>().back() = -1;
  EXPECT_EQ(io.TriggerDevices(com::Variant(std::move(too_long))), com::IO_E_FAILED);
}

TEST_F(qor_ni488_bus_test, bus_control_and_status_reach_the_board) {
  auto& io = connected();
  EXPECT_EQ(io.RemoteEnable(), com::S_OK);
  std::int32_t value = -1;
  // Request 1 reads the REN line and request 4 reads whether the board is system controller; 9 is
  // the highest accepted request and 10 is unknown.
  EXPECT_EQ(io.BusStatus(1, &value), com::S_OK);
  EXPECT_EQ(value, 1);  // REN asserted
  EXPECT_EQ(io.BusStatus(4, &value), com::S_OK);
  EXPECT_EQ(value, 1);  // the board is system controller
  EXPECT_EQ(io.BusStatus(9, &value), com::S_OK);
  expect_failure(io.BusStatus(10, &value), {com::IO_E_FAILED, "Unknown request!", 109}, io::IID_IIOGpib);
  EXPECT_EQ(io.LocalLockout(), com::S_OK);
  EXPECT_EQ(io.GoToLocal(), com::S_OK);
  EXPECT_EQ(io.BusControl(1, 0), com::S_OK);
  // 0x3f is the IEEE 488 unlisten command byte.
  const std::uint8_t unlisten[] = {0x3f};
  EXPECT_EQ(io.SendCommandBytes(com::Variant(com::SafeArray::bytes(unlisten))), com::S_OK);
  expect_failure(io.SendCommandBytes(com::Variant("?")), {com::IO_E_FAILED, "Command must be an array of Bytes.", 138},
                 io::IID_IIOGpib);
  std::int16_t status = -1;
  EXPECT_EQ(io.ReadStatusByte(&status), com::S_OK);
  EXPECT_EQ(io.Trigger(), com::S_OK);
  EXPECT_EQ(io.Clear(), com::S_OK);
}

TEST_F(qor_ni488_bus_test, failing_line_or_option_query_gives_e_fail_without_text) {
  auto& io = connected();
  // A bus rebuilt without board 0 no longer knows the session's board.
  load_bus(R"({"boards":[{"board":1,"pad":0,"devices":[{"pad":7}]}]})");
  // Requests 1 to 4 are the ones that query the library, so each fails here with E_FAIL, no text
  // and help context 109.
  std::int32_t value = -1;
  for (std::int32_t request : {1, 2, 3, 4})
    expect_failure(io.BusStatus(request, &value), {com::E_FAIL, "", 109}, io::IID_IIOGpib);
}

}  // namespace
}  // namespace gpib::test
