/*
 * Tests WriteObject, which collects a command and arguments by position and sends them as one
 * message through the component it is bound to. The send helper builds a message the way the
 * fixture's comment describes: the command at 0, the value at 1, then Write with an empty suffix.
 */
#include "ioutils/write_object.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ioutils/testing/scripted_io.h"

namespace {

using com::Variant;

struct write_object_fixture : ::testing::Test {
  com::Ptr<ioutils::testing::ScriptedIO> io = com::make<ioutils::testing::ScriptedIO>();
  void SetUp() override { io->set_connected("GPIB0::7::INSTR"); }

  // The server's sequence: command at 0, value at 1, empty suffix.
  com::HRESULT send(const std::string& command, const Variant& value) {
    com::Ptr<io::IWrite> writer;
    EXPECT_EQ(io->get_WriteObject(&writer), com::S_OK);
    EXPECT_EQ(writer->SetCommand(command, 0), com::S_OK);
    if (auto hr = writer->SetArgument(1, value); com::failed(hr)) return hr;
    return writer->Write(Variant(""));
  }
};

}  // namespace

TEST_F(write_object_fixture, composes_command_and_value_into_one_message) {
  ASSERT_EQ(send(":MEAS:SOUR ", Variant("CHAN1")), com::S_OK);
  ASSERT_EQ(send(":TIM:RANG ", Variant(2.5e-9)), com::S_OK);
  ASSERT_EQ(send(":CHAN1:DISP ", Variant(std::int32_t{1})), com::S_OK);
  // Strings go out as is, doubles with an exponent and integers in decimal.
  EXPECT_EQ(io->writes(), (std::vector<std::string>{":MEAS:SOUR CHAN1", ":TIM:RANG 2.5E-09", ":CHAN1:DISP 1"}));
}

TEST_F(write_object_fixture, byte_array_travels_as_an_intact_definite_length_block) {
  const std::vector<std::uint8_t> data{0x00, 0x0A, 0xFF, '#', '\r'};
  ASSERT_EQ(send(":SYST:SET ", Variant(com::SafeArray::bytes(data))), com::S_OK);
  ASSERT_EQ(io->writes().size(), 1u);
  // The 10-byte command, the 3-byte "#15" header and the five data bytes make 18. The line feed,
  // '#' and carriage return inside the block stay intact.
  EXPECT_EQ(io->writes()[0], std::string(":SYST:SET #15\x00\x0A\xFF#\r", 18));
}

TEST_F(write_object_fixture, parts_go_out_in_position_order) {
  com::Ptr<io::IWrite> writer;
  ASSERT_EQ(io->get_WriteObject(&writer), com::S_OK);
  // Argument 2 is set before the command, yet the command at 0 goes first, and the empty slot 1
  // adds nothing.
  ASSERT_EQ(writer->SetArgument(2, Variant("CHAN2")), com::S_OK);
  ASSERT_EQ(writer->SetCommand(":MEAS:VPP? ", 0), com::S_OK);
  ASSERT_EQ(writer->Write(Variant::missing()), com::S_OK);
  EXPECT_EQ(io->writes(), (std::vector<std::string>{":MEAS:VPP? CHAN2"}));
}

TEST_F(write_object_fixture, failures_are_reported_and_nothing_is_sent) {
  // A null value fails at SetArgument, before Write.
  EXPECT_EQ(send(":X ", Variant::null()), com::DISP_E_TYPEMISMATCH);
  // The write object sends through WriteBytes, so a failure there fails Write and nothing is
  // recorded.
  io->fail_next("WriteBytes", com::IO_E_TIMEOUT, "Timeout occurred");
  EXPECT_EQ(send(":AUT", Variant()), com::IO_E_TIMEOUT);
  EXPECT_TRUE(io->writes().empty());
  auto unbound = com::make<ioutils::WriteObject>();
  // With no component bound, Write fails.
  EXPECT_EQ(unbound->Write(Variant("")), com::IO_E_FAILED);
}
