// The Channels collection and its channel objects over a core connected to a scripted
// instrument whose model has two channels.
#include "server/channels47310.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "scripted_core.h"

namespace {

using com::HRESULT;
using server::CChannels47310;
using server::IChannel47310;
using server::test::description;
using Texts = std::vector<std::string>;

// A 47310B whose channels are 1 and 2 only.
constexpr std::array<server::RangesRecord, 3> kTwoChannels{{
    {"473XXX", 0, 9, 1, 4},
    {"47310A", 0, 9, 1, 4},
    {"47310B", 0, 9, 1, 2},
}};

// Channel 1 on its present module.
const Texts kChannel1On{"47381A\n", "1\n"};

// Each test connects with A.04.00 and the two-channel table, then hands a fresh collection that
// core.
class channels47310_test : public server::test::ScriptedCore {
 protected:
  void SetUp() override {
    Connect("A.04.00", kTwoChannels);
    channels_ = com::make<CChannels47310>();
    // The core goes in through its channel-core interface; if this fails, gtest skips the test
    // body.
    ASSERT_EQ(channels_->InstallCore(static_cast<server::IChannelCore47310*>(core_.get())), com::S_OK);
  }

  // A failing Item is recorded as a test failure with the error description, and the null pointer
  // is returned.
  com::Ptr<IChannel47310> Item(std::int32_t index) {
    com::Ptr<IChannel47310> channel;
    EXPECT_EQ(channels_->Item(index, &channel), com::S_OK) << description();
    return channel;
  }

  com::Ptr<CChannels47310> channels_;
};

// An unrelated error is reported first to show that a failing Item replaces the description
// instead of adding to it.
TEST_F(channels47310_test, item_takes_one_to_four_whatever_model_is_connected) {
  for (std::int32_t index : {0, 5, -1}) {
    com::report_error(com::E_ACCESSDENIED, "an earlier, unrelated failure");
    com::Ptr<IChannel47310> channel;
    EXPECT_EQ(channels_->Item(index, &channel), com::E_FAIL) << index;
    EXPECT_EQ(description(), "CChannels47310::Item method failed.") << index;
    EXPECT_FALSE(channel);
  }
  std::int32_t count = 0;
  ASSERT_EQ(channels_->get_Count(&count), com::S_OK);
  EXPECT_EQ(count, 2);

  // Channel 4 is handed out, but the core refuses it on this model.
  auto fourth = Item(4);
  ASSERT_TRUE(fourth);
  com::VariantBool enabled{};
  // The failure comes from the core's range check, and the description chains each layer from
  // channel to core to enumeration.
  EXPECT_EQ(fourth->get_Enabled(&enabled), com::E_FAIL);
  EXPECT_EQ(description(),
            "CChannel47310::get_Enabled method failed.\n"
            "CCore47310::get_ChannelEnable method failed.\n"
            "The enumeration value 4 is not recognized as a member of the _ANALOGCHANNELS enumeration.");
  // No command reaches the instrument, because the range check fails first.
  EXPECT_TRUE(Writes().empty());
}

TEST_F(channels47310_test, the_same_four_channel_objects_are_handed_out_every_time) {
  for (std::int32_t index = 1; index <= 4; ++index) {
    // Identity compares canonical objects, so two fetches of one index match and neighbouring
    // indices differ.
    EXPECT_EQ(com::identity(Item(index).get()), com::identity(Item(index).get())) << index;
    if (index > 1) {
      EXPECT_NE(com::identity(Item(index).get()), com::identity(Item(index - 1).get())) << index;
    }
  }
}

TEST_F(channels47310_test, enumeration_walks_the_channels_of_the_connected_model) {
  com::Ptr<com::IUnknown> unknown;
  ASSERT_EQ(channels_->get__NewEnum(&unknown), com::S_OK) << description();
  auto enumerator = unknown.query<com::IEnumVARIANT>();
  ASSERT_TRUE(enumerator);
  std::array<com::Variant, 4> items;
  std::uint32_t fetched = 0;
  // Asking for four gives S_FALSE with only the two channels the model has.
  EXPECT_EQ(enumerator->Next(4, items.data(), &fetched), com::S_FALSE);
  ASSERT_EQ(fetched, 2u);
  for (std::int32_t k = 0; k < 2; ++k) {
    auto channel = items[k].to_dispatch();
    ASSERT_TRUE(channel.ok());
    EXPECT_EQ(com::identity(channel->get()), com::identity(Item(k + 1).get())) << k;
  }
  // The enumerator keeps the channels it walks after the collection is gone.
  channels_.reset();
  ASSERT_EQ(enumerator->Reset(), com::S_OK);
  com::Variant first;
  ASSERT_EQ(enumerator->Next(1, &first, nullptr), com::S_OK);
  // Queues the replies to the module query and the display query, in that order.
  Script(kChannel1On);
  auto enabled = com::get_property(first.to_dispatch().value().get(), "Enabled");
  ASSERT_TRUE(enabled.ok()) << description();
  EXPECT_EQ(enabled->to_variant_bool().value(), com::VARIANT_TRUE);
  // The get on channel 1 first asks for the module, then for the display state.
  EXPECT_EQ(Writes(), (Texts{":MOD? LMOD", ":CHAN1:DISP? "}));
}

TEST_F(channels47310_test, channel_members_put_their_number_in_front) {
  ASSERT_EQ(Item(2)->put_Enabled(com::VARIANT_TRUE), com::S_OK) << description();
  Script(kChannel1On);
  com::VariantBool enabled{};
  ASSERT_EQ(Item(1)->get_Enabled(&enabled), com::S_OK) << description();
  EXPECT_EQ(enabled, com::VARIANT_TRUE);
  // The put on channel 2 writes only its display command; the get on channel 1 then queries module
  // and display.
  EXPECT_EQ(Writes(), (Texts{":CHAN2:DISP ON", ":MOD? LMOD", ":CHAN1:DISP? "}));
}

// Late binding through the dispatch tables reaches the same objects, writes and errors as the
// direct calls.
TEST_F(channels47310_test, late_bound_through_the_dispatch_tables) {
  com::IDispatch* channels = channels_.get();
  auto count = com::get_property(channels, "Count");
  ASSERT_TRUE(count.ok()) << description();
  EXPECT_EQ(count->to_i4().value(), 2);
  auto item = com::call_method(channels, "Item", {2});
  ASSERT_TRUE(item.ok()) << description();
  auto channel = item->to_dispatch().value();
  EXPECT_EQ(com::identity(channel.get()), com::identity(Item(2).get()));
  ASSERT_EQ(com::put_property(channel.get(), "Enabled", com::VARIANT_FALSE), com::S_OK) << description();
  EXPECT_EQ(Writes(), Texts{":CHAN2:DISP OFF"});
  auto failed = com::call_method(channels, "Item", {5});
  EXPECT_EQ(failed.hr(), com::E_FAIL);
  EXPECT_EQ(description(), "CChannels47310::Item method failed.");
}

// Without InstallCore, calls needing the core fail, yet Item still hands out a channel, whose
// members then fail.
TEST(channels47310_without_core_test, every_call_that_needs_the_core_fails) {
  auto channels = com::make<CChannels47310>();
  std::int32_t count = -1;
  EXPECT_EQ(channels->get_Count(&count), com::E_FAIL);
  EXPECT_EQ(description(), "CChannels47310::get_Count method failed.");
  com::Ptr<com::IUnknown> enumerator;
  EXPECT_EQ(channels->get__NewEnum(&enumerator), com::E_FAIL);
  EXPECT_EQ(description(), "CChannels47310::get__NewEnum method failed.");
  com::Ptr<IChannel47310> channel;
  ASSERT_EQ(channels->Item(3, &channel), com::S_OK);
  double scale = 0;
  EXPECT_EQ(channel->ChannelScale(nullptr, &scale), com::E_FAIL);
  EXPECT_EQ(description(), "CChannel47310::ChannelScale method failed.");
}

}  // namespace
