// The built library registered with qor-regsvr and the component created through the
// class registry by its ProgID, as the I/O manager creates it for "TCPIP" names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "com/module.h"
#include "com/registration.h"
#include "com/registry.h"
#include "io/io.h"
#include "iosocket/qor_io_socket_ids.h"
#include "registry_fixture.h"

namespace {

using qor_io_socket_registration_test = com::test::RegistryFixture;

// Runs the registration tool on the built library with the given options (none to register, -u to
// unregister), discards its output, and returns the status from std::system.
int regsvr(const std::string& options) {
  return std::system((std::string(QOR_REGSVR) + " " + options + " " + QOR_IO_SOCKET_LIBRARY + " >/dev/null").c_str());
}

TEST_F(qor_io_socket_registration_test, registers_in_the_io_category_and_is_created_by_prog_id) {
  ASSERT_EQ(regsvr(""), 0);
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  auto info = com::find_class(*root, iosocket::CLSID_QorIOSocket);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->prog_id, "QorIOSocket.SOCKET.1");
  EXPECT_EQ(info->version_independent_prog_id, "QorIOSocket.SOCKET");
  EXPECT_EQ(info->threading_model, "Both");
  // The I/O category must list this class and no other.
  EXPECT_EQ(com::classes_in_category(*root, io::CATID_IOComponents), std::vector<com::Guid>{iosocket::CLSID_QorIOSocket});

  // Creating the component by its version-independent ProgID checks that the registry maps that
  // name to the class.
  auto io = com::create<io::IIO>("QorIOSocket.SOCKET");
  ASSERT_TRUE(io.ok());
  std::string type;
  EXPECT_EQ((*io)->get_InterfaceType(&type), com::S_OK);
  EXPECT_EQ(type, "TCPIP");

  // After unregistering, the class lookup that succeeded above must fail.
  ASSERT_EQ(regsvr("-u"), 0);
  root = com::registry::read();
  ASSERT_TRUE(root.ok());
  EXPECT_FALSE(com::find_class(*root, iosocket::CLSID_QorIOSocket).ok());
}

}  // namespace
