/*
 * Checks that IOManager picks a component class for a connection name through the default routes,
 * creates it with the injected factory, connects it and hands it out. It also checks that each
 * failure leaves the out pointer empty and sets a readable error description. The fixture's
 * factory records every requested class name in created and always returns the same ScriptedIO. A
 * test can therefore check both which class was chosen and what the component saw.
 */
#include "ioutils/io_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "com/errorinfo.h"
#include "ioutils/testing/scripted_io.h"

namespace {

// The manager with the scripted component standing in for every class it creates.
struct io_manager_fixture : ::testing::Test {
  std::vector<std::string> created;
  // One component serves every creation, so its connected state after CreateIO shows that the
  // manager called Connect on it.
  com::Ptr<ioutils::testing::ScriptedIO> component = com::make<ioutils::testing::ScriptedIO>();
  com::Ptr<ioutils::IOManager> manager = com::make<ioutils::IOManager>(
      std::vector<ioutils::IORoute>{ioutils::default_io_routes().begin(), ioutils::default_io_routes().end()},
      [this](std::string_view prog_id) -> com::Result<com::Ptr<io::IIO>> {
        // The name is recorded before returning, so created lists each class the manager asked
        // for, in order, even when a later step fails.
        created.emplace_back(prog_id);
        return com::Ptr<io::IIO>(component);
      });
};

}  // namespace

TEST_F(io_manager_fixture, picks_the_component_by_prefix_and_connects_it) {
  struct Case {
    const char* name;
    const char* prog_id;
  };
  // These lower-case prefixes are matched, and so are the upper-case ones in the other tests.
  for (const Case& c : {Case{"gpib0::7::INSTR", "QorIONI488.GPIB"}, Case{"tcpip0::127.0.0.1::5025::SOCKET", "QorIOSocket.SOCKET"}}) {
    // The list is cleared for each case, so the comparison below sees only this case's creation.
    created.clear();
    com::Ptr<io::IIO> io;
    ASSERT_EQ(manager->CreateIO(c.name, &io), com::S_OK) << c.name;
    EXPECT_EQ(created, std::vector<std::string>{c.prog_id});
    std::string name;
    ASSERT_EQ(io->get_ConnectionName(&name), com::S_OK);
    // The name reaches Connect unchanged and keeps its case.
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(component->connected());
  }
}

TEST_F(io_manager_fixture, unknown_interface_fails_with_a_description) {
  com::Ptr<io::IIO> io;
  // No route matches, so the factory is never called and the failure comes from the manager
  // itself.
  EXPECT_EQ(manager->CreateIO("ASRL1::INSTR", &io), com::IO_E_FAILED);
  EXPECT_EQ(com::take_error_info()->description,
            "The connection name \"ASRL1::INSTR\" names no known I/O interface.");
  EXPECT_FALSE(io);
  EXPECT_TRUE(created.empty());

  // A name that a user typed reaches the terminal escaped and shortened.
  const std::string hostile = "\x1B[2J" + std::string(100, 'X');
  // The typed name is 7 escaped characters plus 100 X's. The description keeps the 7 escaped
  // characters and 57 X's, 64 in all, and marks the cut with "...".
  EXPECT_EQ(manager->CreateIO(hostile, &io), com::IO_E_FAILED);
  EXPECT_EQ(com::take_error_info()->description,
            "The connection name \"\\x1B[2J" + std::string(57, 'X') + "\"... names no known I/O interface.");
}

TEST_F(io_manager_fixture, failed_connect_hands_out_nothing) {
  // The scripted failure fires inside Connect, after the component was already created.
  component->fail_next("Connect", com::IO_E_FAILED, "Could not open instrument.");
  com::Ptr<io::IIO> io;
  EXPECT_EQ(manager->CreateIO("GPIB0::9", &io), com::IO_E_FAILED);
  EXPECT_EQ(com::take_error_info()->description, "Could not open instrument.");
  EXPECT_FALSE(io);
}

TEST(io_manager_test, unregistered_component_class_fails_with_its_name) {
  // With no factory given, the class cannot be made, and the failure names the class that the
  // route chose.
  auto manager = com::make<ioutils::IOManager>();
  com::Ptr<io::IIO> io;
  EXPECT_TRUE(com::failed(manager->CreateIO("GPIB0::7::INSTR", &io)));
  EXPECT_NE(com::take_error_info()->description.find("QorIONI488.GPIB"), std::string::npos);
}

TEST(io_manager_test, a_component_that_cannot_be_created_keeps_its_reason_below) {
  auto manager = com::make<ioutils::IOManager>(
      std::vector<ioutils::IORoute>{ioutils::default_io_routes().begin(), ioutils::default_io_routes().end()},
      [](std::string_view) -> com::Result<com::Ptr<io::IIO>> {
        // The factory's own error is kept as the second line of the manager's description, below
        // the manager's line.
        return com::Result<com::Ptr<io::IIO>>::fail(com::report_error(com::E_FAIL, "Could not load NI-488.2 Library."));
      });
  com::Ptr<io::IIO> io;
  EXPECT_EQ(manager->CreateIO("GPIB0::7::INSTR", &io), com::E_FAIL);
  EXPECT_EQ(com::take_error_info()->description,
            "Could not create the I/O component \"QorIONI488.GPIB\" for \"GPIB0::7::INSTR\".\n"
            "Could not load NI-488.2 Library.");
}
