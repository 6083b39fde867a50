// The server library as clients use it: created by ProgID from the class registry in the
// build tree and driven late-bound by member name, connected to the simulated 47310
// through the GPIB component QorNI488.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "failure_of.h"
#include "simulated_bus.h"

namespace {

using server::test::description;

// CreateServer looks up this ProgID in the class registry that the suite setup writes with
// register_server.
constexpr const char* kServerProgID = "QorOrmelinZDXServer.QorOrmelinZDXServer";

// 7: a 47310B oscilloscope with channels 1 and 2 on; 9: a 47310A.
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "model": "47310B", "mode": "OSC", "channels": [1, 2], "points": 1024},
  {"pad": 9, "model": "47310A", "mode": "OSC", "channels": [1], "points": 1024}]}]})";

com::Module server_module() {
  auto module = com::Module::load(ORMELIN_ZDX_SERVER_LIBRARY);
  // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(module) << "cannot load " << ORMELIN_ZDX_SERVER_LIBRARY;
  return *module;
}

class qorormelinzdxserver_gpib_test : public ::testing::Test {
 protected:
  // Runs once for the suite. The simulated bus is installed and the server registered before any
  // test creates an object.
  static void SetUpTestSuite() {
    server::test::install_simulated_bus(kBus);
    ASSERT_EQ(server_module().register_server(), com::S_OK) << description();
  }
  void SetUp() override { com::clear_error_info(); }

  static com::Ptr<com::IDispatch> CreateServer() {
    auto server = com::create<com::IDispatch>(kServerProgID);
    EXPECT_TRUE(server) << description();
    // On failure an empty pointer is returned, so the caller's ASSERT_TRUE stops the test instead
    // of making calls through null.
    return server ? *server : com::Ptr<com::IDispatch>();
  }
  static com::Ptr<com::IDispatch> Connected(int address) {
    auto server = CreateServer();
    // The resource name is built from the address, e.g. 7 gives "GPIB0::7::INSTR", matching a pad
    // configured on board 0 in kBus.
    auto connected = com::call_method(server.get(), "Connect", {fmt::format("GPIB0::{}::INSTR", address)});
    EXPECT_TRUE(connected) << description();
    // The server is returned even if Connect failed, and the EXPECT above records that failure.
    return server;
  }
  // A property path as a script walks it: each name a property get on the object before.
  static com::Ptr<com::IDispatch> Walk(com::IDispatch* from, const std::vector<const char*>& path) {
    com::Ptr<com::IDispatch> at(from);
    for (const char* name : path) {
      auto next = com::get_property(at.get(), name);
      EXPECT_TRUE(next) << name << ": " << description();
      // An empty pointer signals that the walk stopped at a name that could not be read.
      if (!next) return {};
      auto object = next->to_dispatch();
      EXPECT_TRUE(object) << name;
      if (!object) return {};
      // Each step replaces the current object with the child it returned, so the last name's
      // object is the result.
      at = *object;
    }
    return at;
  }
  static std::string Text(com::IDispatch* object, const char* property) {
    auto value = com::get_property(object, property);
    EXPECT_TRUE(value) << property << ": " << description();
    // A failed get becomes a failed text result, so both kinds of failure end in "<failed>".
    auto text = value ? value->to_text() : com::Result<std::string>::fail(com::E_FAIL);
    return text ? *text : std::string("<failed>");
  }
};

TEST_F(qorormelinzdxserver_gpib_test, measures_through_the_tree_by_name) {
  auto server = Connected(7);
  EXPECT_EQ(Text(server.get(), "ConnectedModel"), "47310B");
  auto amplitude = Walk(server.get(), {"Measure", "Amplitude"});
  ASSERT_TRUE(amplitude);
  com::Variant message;
  // The second argument is passed by reference, and VPP writes its status text into message while
  // returning the reading as a double.
  auto vpp = com::call_method(amplitude.get(), "VPP", {1, com::Variant::by_ref(&message)});
  ASSERT_TRUE(vpp) << description();
  auto volts = vpp->to_r8();
  ASSERT_TRUE(volts);
  EXPECT_GT(*volts, 0.0);
  EXPECT_EQ(message, com::Variant("0, Result correct. No problem found."));
  // The instrument mode straight from the top-level object.
  auto mode = com::call_method(server.get(), "GetInstrumentMode");
  ASSERT_TRUE(mode) << description();
  EXPECT_EQ(*mode, com::Variant(0));
}

TEST_F(qorormelinzdxserver_gpib_test, a_failure_in_the_core_reaches_the_client_with_its_description) {
  auto server = Connected(7);
  auto utilities = Walk(server.get(), {"Utilities"});
  ASSERT_TRUE(utilities);
  // State number 10 is outside the range allowed for the connected device, so the core refuses it.
  auto saved = com::call_method(utilities.get(), "SaveState", {10});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.hr(), com::E_UNEXPECTED);
  // The core's text is searched for rather than compared, because the description stacks the
  // caller lines above it.
  EXPECT_NE(description().find("The StateNumber (10) is not valid for the currently connected instrument."),
            std::string::npos)
      << description();
  // A valid state number succeeds through the same child object once the failure has been
  // reported.
  EXPECT_TRUE(com::call_method(utilities.get(), "SaveState", {3})) << description();
}

TEST_F(qorormelinzdxserver_gpib_test, each_top_level_object_has_its_own_connection) {
  auto first = Connected(7);
  auto second = Connected(9);
  EXPECT_EQ(Text(first.get(), "ConnectedModel"), "47310B");
  EXPECT_EQ(Text(second.get(), "ConnectedModel"), "47310A");
  // Closing the first object must not disturb the second, because each top-level object holds its
  // own connection.
  ASSERT_TRUE(com::call_method(first.get(), "Close")) << description();
  EXPECT_EQ(com::get_property(first.get(), "ConnectedStatus").value(), com::Variant(false));
  EXPECT_EQ(com::get_property(second.get(), "ConnectedStatus").value(), com::Variant(true));
  // The Utilities child reports the model that its parent is connected to.
  EXPECT_EQ(Text(Walk(second.get(), {"Utilities"}).get(), "InstrumentModel"), "47310A");
}

TEST_F(qorormelinzdxserver_gpib_test, children_are_the_same_object_on_every_call) {
  auto server = CreateServer();
  // No connection is needed. Each child is read twice from an unconnected server, and the two
  // results must be the same object.
  for (const char* child : {"Utilities", "Measure", "Channels", "Timebase", "Response"}) {
    SCOPED_TRACE(child);
    auto once = Walk(server.get(), {child});
    auto again = Walk(server.get(), {child});
    ASSERT_TRUE(once && again);
    // Identity is compared rather than raw pointers, so two interface pointers to one object count
    // as equal.
    EXPECT_EQ(com::identity(once.get()), com::identity(again.get()));
  }
  auto amplitude = Walk(server.get(), {"Measure", "Amplitude"});
  EXPECT_EQ(com::identity(amplitude.get()), com::identity(Walk(server.get(), {"Measure", "Amplitude"}).get()));
}

TEST_F(qorormelinzdxserver_gpib_test, objects_created_apart_from_the_tree_do_no_work) {
  // A Utilities object of its own has no core: every member fails in its own name.
  auto utilities = com::create<com::IDispatch>("QorOrmelinZDXServer.Utilities47310");
  ASSERT_TRUE(utilities) << description();
  // Without a core, SaveState fails with E_FAIL and a one-line description in the Utilities
  // object's own name.
  auto saved = com::call_method(utilities->get(), "SaveState", {1});
  EXPECT_EQ(saved.hr(), com::E_FAIL);
  EXPECT_EQ(description(), "CQorUtilities::SaveState method failed.");
  // The core hands out no tree.
  auto core = com::create<com::IDispatch>("QorOrmelinZDXServer.Core47310");
  ASSERT_TRUE(core) << description();
  // A core created on its own refuses the tree property with E_NOTIMPL.
  EXPECT_EQ(com::get_property(core->get(), "Utilities").hr(), com::E_NOTIMPL);
}

TEST_F(qorormelinzdxserver_gpib_test, raw_io_needs_a_component) {
  auto server = CreateServer();
  // No Connect was called on this server, so no I/O component is loaded.
  auto read = com::call_method(server.get(), "ReadValue");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.hr(), com::E_UNEXPECTED);
  const auto* info = com::peek_error_info();
  ASSERT_NE(info, nullptr);
  // Three stacked lines, newest first: the top-level object, then the core, then the cause.
  EXPECT_EQ(info->description,
            "CQorOrmelinZDXServer::ReadValue method failed.\nCCore47310::ReadValue method failed.\n"
            "There is no I/O component loaded.");
  // The help file of the installation: beside the library.
  EXPECT_EQ(info->help_file,
            (std::filesystem::path(ORMELIN_ZDX_SERVER_LIBRARY).parent_path() / "ZDXServer.hlp").string());

  // With a connection, the raw members reach the instrument.
  auto connected = Connected(7);
  ASSERT_TRUE(com::call_method(connected.get(), "WriteValue", {"*IDN?"})) << description();
  auto identity = com::call_method(connected.get(), "ReadValue");
  ASSERT_TRUE(identity) << description();
  // The reply to "*IDN?" contains the connected device's model.
  EXPECT_NE(identity->to_text().value().find("47310B"), std::string::npos);
}

TEST_F(qorormelinzdxserver_gpib_test, library_can_unload_once_every_object_is_released) {
  // The module handle is kept outside the inner block so that unloading can be asked about after
  // every object is released.
  auto module = server_module();
  {
    auto server = Connected(7);
    auto utilities = Walk(server.get(), {"Utilities"});
    server.reset();
    // A child a client still holds keeps the tree's core alive.
    EXPECT_EQ(module.can_unload_now(), com::S_FALSE);
    EXPECT_TRUE(com::get_property(utilities.get(), "InstrumentModel")) << description();
  }
  // Once both pointers go out of scope, S_OK allows the library to unload.
  EXPECT_EQ(module.can_unload_now(), com::S_OK);
}

}  // namespace
