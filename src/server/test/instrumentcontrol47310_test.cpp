// The instrument as a whole over a scripted I/O component: the exact bytes each operation
// puts on the bus, what is refused before anything is sent, and the component's identity.
#include "server/instrumentcontrol47310.h"

#include <gtest/gtest.h>

#include <chrono>

#include "com/registration.h"
#include "com/registry.h"
#include "scripted_core.h"

namespace {

using server::CCore47310;
using server::test::description;
using Texts = std::vector<std::string>;

// Wraps the text's characters in a byte SafeArray Variant, so a block reaches WriteStateData as
// bytes rather than as a text Variant. The refusal test relies on this: it passes the same text
// once as a plain text Variant, and that one must be refused.
com::Variant bytes_of(std::string_view text) {
  return com::Variant(com::SafeArray::bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

// Any 16-bit value a client may pass where a VARIANT_BOOL goes.
com::VariantBool vb(std::int16_t value) { return com::VariantBool{value}; }

// Adds nothing to ScriptedCore. These tests use its connected core_, its scripted io_ component,
// Writes() for the texts sent so far, and description() for the current error description.
class instrumentcontrol47310_test : public server::test::ScriptedCore {};

// Each parameterless front-panel action must send exactly its own command text and nothing else.
// With DetectDeviceErrors on, Run also queries the event status register. A scripted reply of zero
// has no bits set, so the call still returns S_OK.
TEST_F(instrumentcontrol47310_test, front_panel_actions_send_their_command) {
  struct Case {
    const char* name;
    // All of these actions share the signature HRESULT(), so a single table of member pointers can
    // drive every one of them.
    com::HRESULT (CCore47310::*member)();
    const char* sent;
  };
  const Case cases[] = {
      {"AutoScale", &CCore47310::AutoScale, ":AUT"},         {"Digitize", &CCore47310::Digitize, ":DIG"},
      {"Run", &CCore47310::Run, ":RUN"},                     {"SingleTrigger", &CCore47310::SingleTrigger, ":SING"},
      {"StopTrigger", &CCore47310::StopTrigger, ":STOP"},    {"Reset", &CCore47310::Reset, "*RST"},
      {"ClearStatus", &CCore47310::ClearStatus, "*CLS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is cleared before each action, so Writes() holds only the text of the action
    // under test.
    io_->clear_record();
    ASSERT_EQ(((*core_).*c.member)(), com::S_OK) << description();
    EXPECT_EQ(Writes(), Texts{c.sent});
  }
  // With device errors detected, the event status follows each action.
  ASSERT_EQ(core_->Connection().put_DetectDeviceErrors(com::VARIANT_TRUE), com::S_OK);
  io_->clear_record();
  // The reply is queued before calling Run, because the "*ESR?" query that follows ":RUN" reads
  // it.
  io_->reply("0\n");
  ASSERT_EQ(core_->Run(), com::S_OK) << description();
  EXPECT_EQ(Writes(), (Texts{":RUN", "*ESR?"}));
}

// Preset and the PanelLock property return E_FAIL on a connected core and send nothing. A core
// that was never connected returns E_UNEXPECTED with a no-connection description for the same
// call. This shows the connection check comes before the refusal.
TEST_F(instrumentcontrol47310_test, actions_without_a_command_text_fail_before_sending_and_need_a_connection) {
  io_->clear_record();
  EXPECT_EQ(core_->Preset(), com::E_FAIL);
  // Calling rfind with position 0 is a starts-with test. Only the first line of the description is
  // fixed here.
  EXPECT_EQ(description().rfind("CCore47310::Preset method failed.\n", 0), 0u) << description();
  com::VariantBool locked = com::VARIANT_FALSE;
  EXPECT_EQ(core_->get_PanelLock(&locked), com::E_FAIL);
  EXPECT_EQ(description().rfind("CCore47310::get_PanelLock property failed.\n", 0), 0u) << description();
  EXPECT_EQ(core_->put_PanelLock(com::VARIANT_TRUE), com::E_FAIL);
  EXPECT_EQ(description().rfind("CCore47310::put_PanelLock property failed.\n", 0), 0u) << description();
  EXPECT_TRUE(Writes().empty());

  auto closed = com::make<CCore47310>();
  EXPECT_EQ(closed->Preset(), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CCore47310::Preset method failed.\nThere is no connection to an instrument.");
}

// With RangeChecking at VARIANT_TRUE, SaveState accepts 0 through 9. It refuses 10 and -1 with
// E_UNEXPECTED before anything is written. With any other VARIANT_BOOL value, including 1, the
// number goes out unchecked, for example "*SAV 10".
TEST_F(instrumentcontrol47310_test, state_numbers_are_checked_only_while_range_checking_is_on) {
  struct Case {
    std::int32_t state;
    com::VariantBool checking;
    bool sent;
  };
  const Case cases[] = {
      {10, com::VARIANT_TRUE, false}, {10, vb(1), true},  {-1, com::VARIANT_TRUE, false}, {-1, vb(0), true},
      {0, com::VARIANT_TRUE, true},   {9, com::VARIANT_TRUE, true}, {0, vb(0), true},     {9, vb(0), true},
  };
  for (const auto& c : cases) {
    // The VARIANT_BOOL is cast to int so that the trace shows its number.
    SCOPED_TRACE(testing::Message() << c.state << " checking " << static_cast<int>(c.checking));
    ASSERT_EQ(core_->put_RangeChecking(c.checking), com::S_OK);
    io_->clear_record();
    const auto hr = core_->SaveState(c.state);
    if (c.sent) {
      EXPECT_EQ(hr, com::S_OK) << description();
      EXPECT_EQ(Writes(), Texts{fmt::format("*SAV {}", c.state)});
    } else {
      EXPECT_EQ(hr, com::E_UNEXPECTED);
      EXPECT_EQ(description(), fmt::format("CCore47310::SaveState method failed.\nThe StateNumber ({}) is not valid "
                                           "for the currently connected instrument.",
                                           c.state));
      EXPECT_TRUE(Writes().empty());
    }
  }
  // The last case left range checking off, so this only proves that RecallState formats "*RCL n".
  io_->clear_record();
  ASSERT_EQ(core_->RecallState(3), com::S_OK);
  EXPECT_EQ(Writes(), Texts{"*RCL 3"});
}

// RangeChecking starts on. It reads back as on only after VARIANT_TRUE (-1) is put. Every other
// value, such as 1 or 2, reads back as 0.
TEST_F(instrumentcontrol47310_test, range_checking_is_on_only_for_minus_one) {
  com::VariantBool on = com::VARIANT_FALSE;
  ASSERT_EQ(core_->get_RangeChecking(&on), com::S_OK);
  EXPECT_EQ(on, com::VARIANT_TRUE);  // from the start
  for (const auto& [put, expected] : {std::pair<std::int16_t, std::int16_t>{1, 0}, {0, 0}, {-1, -1}, {2, 0}}) {
    ASSERT_EQ(core_->put_RangeChecking(vb(put)), com::S_OK);
    ASSERT_EQ(core_->get_RangeChecking(&on), com::S_OK);
    EXPECT_EQ(on, vb(expected)) << put;
  }
}

// WriteStateData sends ":SYST:SET " and the whole block as one write text, and the call takes at
// least 200 ms. In "#15hello", "#1" says one length digit follows, "5" is that length, and "hello"
// is the five data bytes. Afterwards the component's timeout again equals the connection's Timeout
// property.
TEST_F(instrumentcontrol47310_test, set_up_block_is_written_right_after_the_command_and_after_a_pause) {
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(core_->WriteStateData(bytes_of("#15hello")), com::S_OK) << description();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_EQ(Writes(), Texts{":SYST:SET #15hello"});
  std::int32_t timeout = 0;
  ASSERT_EQ(core_->Connection().get_Timeout(&timeout), com::S_OK);
  EXPECT_EQ(io_->timeout(), timeout);
}

// Each malformed argument gets E_UNEXPECTED with the same corrupt-block description. "#15hell"
// declares five data bytes but carries four.
TEST_F(instrumentcontrol47310_test, set_up_block_that_is_no_block_is_refused_before_sending) {
  const com::Variant cases[] = {
      com::Variant("#15hello"),   // a text, not bytes
      bytes_of("#15hell"),        // shorter than its header says
      bytes_of("hello"),          // no header
      com::Variant(),             // nothing
      com::Variant(com::SafeArray::vector(com::VarType::I2, 8)),  // not bytes
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(core_->WriteStateData(cases[i]), com::E_UNEXPECTED);
    EXPECT_EQ(description(), "CCore47310::WriteStateData method failed.\nDetected corrupt IEEE definite block.");
  }
  EXPECT_TRUE(Writes().empty());
  // Writes() holds only texts, so the call log is searched as well. This rules out a raw byte
  // write slipping through.
  EXPECT_EQ(std::find(io_->calls().begin(), io_->calls().end(), "WriteBytes"), io_->calls().end());
}

// ReadStateData queries ":SYST:SET?" and hands back the block with its header: "#13abc" is '#',
// one length digit, length 3, then the data. A reply that is no block is refused with
// E_UNEXPECTED. In that case the out Variant stays empty and the component's timeout is back to
// the connection's value.
TEST_F(instrumentcontrol47310_test, set_up_block_is_read_whole_with_its_header) {
  io_->reply_block(std::vector<std::uint8_t>{'a', 'b', 'c'});
  com::Variant block;
  ASSERT_EQ(core_->ReadStateData(&block), com::S_OK) << description();
  EXPECT_EQ(Writes(), Texts{":SYST:SET?"});
  EXPECT_EQ(block, bytes_of("#13abc"));

  io_->reply("no block\n");
  com::Variant refused;
  EXPECT_EQ(core_->ReadStateData(&refused), com::E_UNEXPECTED);
  EXPECT_EQ(description(), "CCore47310::ReadStateData method failed.\nDetected corrupt IEEE definite block.");
  EXPECT_TRUE(refused.is_empty());
  std::int32_t timeout = 0;
  ASSERT_EQ(core_->Connection().get_Timeout(&timeout), com::S_OK);
  EXPECT_EQ(io_->timeout(), timeout);  // restored after the failure too
}

// SelfTest sends "*TST?" and takes the number before the comma as the result. A quoted second
// field becomes the message without its quotes. With no second field the message is set empty.
// Each case starts from -7 and "stale" to prove that both outputs are overwritten.
TEST_F(instrumentcontrol47310_test, self_test_gives_a_message_only_with_a_second_field) {
  struct Case {
    const char* reply;
    std::int32_t result;
    const char* message;
  };
  const Case cases[] = {{"0\n", 0, ""}, {"1,\"Channel 2 failed\"\n", 1, "Channel 2 failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    io_->clear_record();
    io_->reply(c.reply);
    std::int32_t result = -7;
    std::string message = "stale";
    ASSERT_EQ(core_->SelfTest(&message, &result), com::S_OK) << description();
    EXPECT_EQ(Writes(), Texts{"*TST?"});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(message, c.message);
  }
}

// ClearDevice goes to the component's Clear call, not to a command text.
TEST_F(instrumentcontrol47310_test, clear_device_clears_the_component) {
  ASSERT_EQ(core_->ClearDevice(), com::S_OK) << description();
  EXPECT_NE(std::find(io_->calls().begin(), io_->calls().end(), "Clear"), io_->calls().end());
  EXPECT_TRUE(Writes().empty());
}

// Connecting through a ProgID with nothing registered under it fails with some failure code. The
// description starts with "CCore47310::Connect", and ConnectedStatus afterwards reads false, so no
// half-made connection remains.
TEST_F(instrumentcontrol47310_test, connect_through_a_prog_id_that_fails_cleans_up) {
  EXPECT_TRUE(com::failed(core_->Connect(std::string("GPIB0::7::INSTR"), std::string("No.Such.Component"))));
  EXPECT_EQ(description().rfind("CCore47310::Connect method failed.\n", 0), 0u) << description();
  com::VariantBool connected = com::VARIANT_TRUE;
  ASSERT_EQ(core_->Connection().get_ConnectedStatus(&connected), com::S_OK);
  EXPECT_EQ(connected, com::VARIANT_FALSE);
}

// The identity texts are fixed, and a null out pointer gives E_POINTER. InstanceName starts empty,
// keeps what is put, and goes back to empty when nullopt is put. SupportedModels is a string array
// with as many names as the command set lists, "47310B" among them.
TEST_F(instrumentcontrol47310_test, component_identity_and_instance_name) {
  std::string text;
  ASSERT_EQ(core_->ComponentVersion(&text), com::S_OK);
  EXPECT_EQ(text, "1, 1, 4, 0");
  ASSERT_EQ(core_->ComponentDescription(&text), com::S_OK);
  EXPECT_EQ(text, "Corvane Ormelin ZDX Automation Server");
  ASSERT_EQ(core_->ComponentManufacturer(&text), com::S_OK);
  EXPECT_EQ(text, "Corvane Technologies");
  EXPECT_EQ(core_->ComponentVersion(nullptr), com::E_POINTER);

  ASSERT_EQ(core_->get_InstanceName(&text), com::S_OK);
  EXPECT_EQ(text, "");
  ASSERT_EQ(core_->put_InstanceName(std::string("bench 3")), com::S_OK);
  ASSERT_EQ(core_->get_InstanceName(&text), com::S_OK);
  EXPECT_EQ(text, "bench 3");
  ASSERT_EQ(core_->put_InstanceName(std::nullopt), com::S_OK);
  ASSERT_EQ(core_->get_InstanceName(&text), com::S_OK);
  EXPECT_EQ(text, "");

  com::Variant models;
  ASSERT_EQ(core_->SupportedModels(&models), com::S_OK);
  const auto* array = models.array_if();
  ASSERT_NE(array, nullptr);
  const auto names = array->span<std::string>();
  EXPECT_NE(std::find(names.begin(), names.end(), "47310B"), names.end());
  EXPECT_EQ(names.size(), core_->Connection().Commands()->SupportedModels().size());
}

// ComponentProgID is read from the registry. With the class unregistered it fails with
// REGDB_E_CLASSNOTREG. After registration it reports the versioned ProgID, not the
// version-independent one.
TEST_F(instrumentcontrol47310_test, component_prog_id_is_the_registered_versioned_one) {
  constexpr auto kCore = com::Guid::literal("{F38946FB-4DDF-11D4-B0F3-0050DAC92304}");
  ASSERT_EQ(com::registry::update([&](com::registry::Key& root) {
              com::unregister_class(root, kCore, "QorOrmelinZDXServer.Core47310.1", "QorOrmelinZDXServer.Core47310");
              return com::S_OK;
            }),
            com::S_OK);
  std::string prog_id;
  EXPECT_EQ(core_->ComponentProgID(&prog_id), com::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(description().rfind("CCore47310::ComponentProgID property failed.", 0), 0u) << description();

  ASSERT_EQ(com::registry::update([&](com::registry::Key& root) {
              return com::register_class(root, {.clsid = kCore,
                                                .prog_id = "QorOrmelinZDXServer.Core47310.1",
                                                .version_independent_prog_id = "QorOrmelinZDXServer.Core47310",
                                                .description = "Core47310 Class",
                                                .library = "/opt/zdx/libOrmelinZDXServer.so"});
            }),
            com::S_OK);
  ASSERT_EQ(core_->ComponentProgID(&prog_id), com::S_OK) << description();
  EXPECT_EQ(prog_id, "QorOrmelinZDXServer.Core47310.1");
}

}  // namespace
