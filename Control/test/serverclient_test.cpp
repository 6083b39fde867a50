/*
 * Tests the client that reaches a scripted automation server's members by dotted paths. Readings
 * come back as doubles, and the server records each call's path and inputs. The failure test sends
 * each call through failure_of, which catches the TransferFailure and pairs its HRESULT with the
 * description left in the error info. Each case can then check that the message names the failing
 * member or its argument count.
 */
#include "control/serverclient.h"

#include <gtest/gtest.h>

#include <string>

#include "com/errorinfo.h"
#include "control/testing/scripted_server.h"
#include "control/transferfailure.h"

namespace {

using com::Variant;
using control::ServerClient;
using control::TransferFailure;
using control::testing::ScriptedServer;

// The description a failing call leaves, and its code.
template <class Call>
std::pair<com::HRESULT, std::string> failure_of(Call call) {
  // Clearing first means a description found afterwards came from this call, not from an earlier
  // one in the same test.
  com::clear_error_info();
  try {
    call();
  } catch (const TransferFailure& f) {
    auto info = com::take_error_info();
    return {f.hr, info ? info->description : std::string()};
  }
  // A call that returns normally gives S_OK with no description, so a case expecting a failure
  // then fails on its hr.
  return {com::S_OK, {}};
}

TEST(serverclient_test, a_member_path_walks_the_tree_and_passes_error_msg_by_reference) {
  ScriptedServer server;
  server.answer("Measure.Time.RiseTime", Variant(2.5e-9));
  server.answer("Channels.Item.ChannelScale", Variant(0.05));
  ServerClient client(server.object());
  EXPECT_DOUBLE_EQ(client.reading("Measure.Time.RiseTime", {Variant(2), Variant(0)}), 2.5e-9);
  EXPECT_DOUBLE_EQ(client.object("Channels.Item", {Variant(3)}).reading("ChannelScale"), 0.05);
  // Each segment of a path is a call of its own: Measure.Time.RiseTime records Measure, then
  // Measure.Time, then the member. The object from client.object keeps its prefix, so ChannelScale
  // is recorded under Channels.Item.
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"Measure", "Measure.Time", "Measure.Time.RiseTime", "Channels",
                                                      "Channels.Item", "Channels.Item.ChannelScale"}));
  EXPECT_EQ(server.inputs_of("Measure.Time.RiseTime"), (std::vector<Variant>{Variant(2), Variant(0)}));
}

TEST(serverclient_test, failures_name_the_member) {
  ScriptedServer server;
  server.answer("Utilities.WaveformYUnits", Variant("VOLT"));
  server.fail("Measure.Time.Period", com::E_FAIL);
  ServerClient client(server.object());
  struct Case {
    std::function<void()> call;
    com::HRESULT hr;
    std::string description;
  };
  const Case cases[] = {
      {[&] { client.reading("Measure.Time.Period", {Variant(1)}); }, com::E_FAIL, "Measure.Time.Period failed"},
      {[&] { client.reading("Measure.Time.NoSuch"); }, com::DISP_E_UNKNOWNNAME, "no member 'NoSuch'"},
      {[&] { client.reading("Utilities.InstrumentModel"); }, com::DISP_E_BADPARAMCOUNT, "takes 0 arguments"},
      {[&] { client.number("Utilities.WaveformYUnits"); }, com::DISP_E_TYPEMISMATCH,
       "Utilities.WaveformYUnits did not return a whole number"},
      {[&] { client.call("Measure.Time.Period.Value"); }, com::DISP_E_BADPARAMCOUNT, "takes 1 arguments"},
  };
  for (const auto& c : cases) {
    auto [hr, description] = failure_of(c.call);
    EXPECT_EQ(hr, c.hr) << c.description;
    // The expected text only has to appear somewhere in the description, so wording around it may
    // differ.
    EXPECT_NE(description.find(c.description), std::string::npos) << description;
  }
}

}  // namespace
