/*
 * Exercises ScriptedIO on its own: reads answered from the script in order, writes recorded,
 * scripted and session failures, the interface chain with its initializer, and the status check
 * after writes.
 */
#include "ioutils/testing/scripted_io.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "com/errorinfo.h"
#include "io/io.h"

namespace {
using com::Variant;
}

TEST(scripted_io_test, answers_reads_in_script_order_and_records_writes) {
  auto io = com::make<ioutils::testing::ScriptedIO>();
  ASSERT_EQ(io->Connect(Variant("GPIB0::7::INSTR")), com::S_OK);
  // reply_block frames the three bytes as "#13" plus the bytes, then adds the default "\n".
  io->reply("TESSEN,47310A,US1,A.02.01\n");
  io->reply_block(std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_EQ(io->WriteValue(Variant("*IDN?")), com::S_OK);
  com::Ptr<io::IReadObject> first, second;
  ASSERT_EQ(io->get_ReadObject(&first), com::S_OK);
  // Each read takes the next step whole, so two reads drain both steps even though only one query
  // was written.
  ASSERT_EQ(io->get_ReadObject(&second), com::S_OK);
  Variant text;
  ASSERT_EQ(first->get_Value(&text), com::S_OK);
  EXPECT_EQ(text, Variant("TESSEN,47310A,US1,A.02.01\n"));
  ASSERT_EQ(second->get_Value(&text), com::S_OK);
  EXPECT_EQ(text, Variant(std::string("#13\x01\x02\x03\n")));
  // No write terminator is set, so the recorded write is the text alone.
  EXPECT_EQ(io->writes(), std::vector<std::string>{"*IDN?"});
  EXPECT_EQ(io->pending_replies(), 0u);
}

TEST(scripted_io_test, fails_on_demand_and_for_data_without_a_session) {
  auto io = com::make<ioutils::testing::ScriptedIO>();
  // With no session the call is still recorded, and it fails before anything is written.
  EXPECT_EQ(io->WriteValue(Variant("*RST")), com::IO_E_FAILED);
  EXPECT_EQ(com::take_error_info()->description, "Must connect to a device before attempting I/O.");
  io->set_connected("GPIB0::7");
  // The failure is scripted before the reply, so the first read fails without consuming it; the
  // second read then gets "1\n".
  io->fail_next("ReadObject", com::IO_E_TIMEOUT, "Timeout occurred");
  io->reply("1\n");
  com::Ptr<io::IReadObject> read;
  EXPECT_EQ(io->get_ReadObject(&read), com::IO_E_TIMEOUT);
  EXPECT_FALSE(read);
  EXPECT_EQ(io->get_ReadObject(&read), com::S_OK);  // the failure was for one call only
  // A failure that carries partial bytes returns the error and still hands out a read object
  // holding "+1.0".
  io->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred", "+1.0");
  EXPECT_EQ(io->get_ReadObject(&read), com::IO_E_TIMEOUT);
  ASSERT_TRUE(read);  // a timed-out read still hands out what arrived
  // Failed calls are recorded too. set_connected is a test helper and leaves no record.
  EXPECT_EQ(io->calls(), (std::vector<std::string>{"WriteValue", "ReadObject", "ReadObject", "ReadObject"}));
}

TEST(scripted_io_test, serves_the_whole_chain_and_its_initializer) {
  auto io = com::make<ioutils::testing::ScriptedIO>();
  com::Ptr<io::IIO> base(io);
  EXPECT_TRUE(base.query<io::IIOGpib>());
  EXPECT_TRUE(base.query<io::IIOControl>());
  io->set_connected("GPIB0::7");
  // A put records its argument, here as "Timeout(65000)".
  ASSERT_EQ(io->put_Timeout(65000), com::S_OK);
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(base->get_Initializer(&init), com::S_OK);
  ASSERT_EQ(init->Close(), com::S_OK);
  // Close ends the session but keeps the timeout that was set before it.
  EXPECT_FALSE(io->connected());
  EXPECT_EQ(io->timeout(), 65000);
  EXPECT_EQ(io->calls(), (std::vector<std::string>{"Timeout(65000)", "Initializer", "Close"}));
  EXPECT_EQ(base->Reserved19(Variant()), com::E_NOTIMPL);
}

TEST(scripted_io_test, automatic_error_check_follows_a_write_only_while_it_is_on) {
  struct Case {
    com::VariantBool auto_check;
    std::int16_t status;
    com::HRESULT expected;
  };
  // 0x20 is the bit auto_check tests, and 0x10 lacks it. With the check off, the bit is ignored.
  for (auto c : {Case{com::VARIANT_TRUE, 0x20, com::IO_E_EVENT_STATUS}, Case{com::VARIANT_TRUE, 0x10, com::S_OK},
                 Case{com::VARIANT_FALSE, 0x20, com::S_OK}}) {
    auto io = com::make<ioutils::testing::ScriptedIO>();
    io->set_connected("GPIB0::7");
    ASSERT_EQ(io->put_AutoCheckErrors(c.auto_check), com::S_OK);
    io->set_status_byte(c.status);
    EXPECT_EQ(io->WriteValue(Variant("*CLS")), c.expected) << c.status;
    // The write itself went out either way; the check reports what followed it.
    EXPECT_EQ(io->writes(), std::vector<std::string>{"*CLS"});
  }
}
