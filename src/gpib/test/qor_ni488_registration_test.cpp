// The built library registered with qor-regsvr and the component created through the
// class registry, as the server and the command line create it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "com/module.h"
#include "com/registration.h"
#include "com/registry.h"
#include "gpib/qor_ni488_ids.h"
#include "io/io.h"
#include "registry_fixture.h"

namespace {

using qor_ni488_registration_test = com::test::RegistryFixture;

// Runs the qor-regsvr tool on the built library with the given options (empty registers, "-u"
// unregisters) and discards its output; std::system gives 0 when the tool succeeded.
int regsvr(const std::string& options) {
  return std::system((std::string(QOR_REGSVR) + " " + options + " " + QOR_NI488_LIBRARY + " >/dev/null").c_str());
}

// A failed registry read is recorded as a test failure and yields an empty key, so the lookups
// after it fail instead of dereferencing nothing.
com::registry::Key snapshot() {
  auto root = com::registry::read();
  EXPECT_TRUE(root.ok());
  return root.ok() ? *root : com::registry::Key();
}

TEST_F(qor_ni488_registration_test, registered_class_is_created_by_prog_id_and_unregistered_again) {
  // Components created by prog id below bind the simulated bus, so Connect can succeed.
  setenv("QOR_GPIB_LIBRARY", GPIBSIM_LIBRARY, 1);
  ASSERT_EQ(regsvr(""), 0);
  auto root = snapshot();
  auto info = com::find_class(root, gpib::CLSID_QorNI488);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->threading_model, "Both");
  EXPECT_EQ(info->prog_id, "QorIONI488.GPIB.1");
  EXPECT_EQ(info->version_independent_prog_id, "QorIONI488.GPIB");
  EXPECT_EQ(info->description, "QorNI488 Class");
  EXPECT_EQ(com::classes_in_category(root, io::CATID_IOComponents), std::vector<com::Guid>{gpib::CLSID_QorNI488});
  EXPECT_EQ(com::category_description(root, io::CATID_IOComponents), "ActiveX I/O for Instruments");

  // Both the version-independent and the versioned prog id must reach the class, each giving a
  // fresh unconnected instance that accepts an INSTR connect string.
  for (const char* prog_id : {"QorIONI488.GPIB", "QorIONI488.GPIB.1"}) {
    auto io = com::create<io::IIO>(prog_id);
    ASSERT_TRUE(io.ok()) << prog_id;
    std::string name;
    EXPECT_EQ((*io)->get_ConnectionName(&name), com::S_OK);
    EXPECT_EQ(name, "Not Connected");
    EXPECT_EQ((*io)->Connect(com::Variant("GPIB0::7::INSTR")), com::S_OK);
  }

  ASSERT_EQ(regsvr("-u"), 0);
  root = snapshot();
  // Unregistering removes the class entry and the prog-id mapping along with the category mark.
  EXPECT_FALSE(com::find_class(root, gpib::CLSID_QorNI488).ok());
  EXPECT_FALSE(com::clsid_from_prog_id(root, "QorIONI488.GPIB").ok());
  EXPECT_TRUE(com::classes_in_category(root, io::CATID_IOComponents).empty());
  // Only the mark goes: the category stays for the other I/O components.
  EXPECT_EQ(com::category_description(root, io::CATID_IOComponents), "ActiveX I/O for Instruments");
}

}  // namespace
