// The server library registered and unregistered with qor-regsvr, as an installation does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "com/registration.h"
#include "com/registry.h"
#include "registry_fixture.h"
#include "server/classids47310.h"
#include "server/qorlocale.h"

namespace {

using module_registration_test = com::test::RegistryFixture;

// QOR_REGSVR and ORMELIN_ZDX_SERVER_LIBRARY come from the build. The command's output is
// discarded, and the exit status from std::system must be 0 for each call in the test.
int regsvr(const std::string& options) {
  return std::system(
      (std::string(QOR_REGSVR) + " " + options + " " + ORMELIN_ZDX_SERVER_LIBRARY + " >/dev/null").c_str());
}

// A failed registry read is recorded as a test failure, and an empty key is returned. Later
// lookups then fail rather than reading an invalid result.
com::registry::Key snapshot() {
  auto root = com::registry::read();
  EXPECT_TRUE(root.ok());
  return root.ok() ? *root : com::registry::Key();
}

struct Class {
  com::Guid clsid;
  const char* name;  // ProgID "QorOrmelinZDXServer.<name>.1", description "<name> Class"
};

// These are the fifteen classes checked, each with the name its ProgIDs and description are built
// from.
constexpr Class kClasses[] = {
    {server::CLSID_QorOrmelinZDXServer, "QorOrmelinZDXServer"},
    {server::CLSID_Core47310, "Core47310"},
    {server::CLSID_Utilities47310, "Utilities47310"},
    {server::CLSID_Measure47310, "Measure47310"},
    {server::CLSID_Channel47310, "Channel47310"},
    {server::CLSID_Channels47310, "Channels47310"},
    {server::CLSID_Amplitude47310, "Amplitude47310"},
    {server::CLSID_Time47310, "Time47310"},
    {server::CLSID_Histogram47310, "Histogram47310"},
    {server::CLSID_MaskTest47310, "MaskTest47310"},
    {server::CLSID_Timebase47310, "Timebase47310"},
    {server::CLSID_Marker47310, "Marker47310"},
    {server::CLSID_ResourceServer, "ResourceServer"},
    {server::CLSID_Response47310, "Response47310"},
    {server::CLSID_TDR47310, "TDR47310"},
};

// After registration, each class has both ProgIDs, its description, threading model, library path
// and type library key, and its ProgID resolves back to the same CLSID. The resources category
// holds only ResourceServer. Unregistering removes all of that and empties the category.
TEST_F(module_registration_test, every_class_is_registered_once_and_unregistered_again) {
  ASSERT_EQ(regsvr(""), 0);
  const auto registered = snapshot();
  for (const auto& c : kClasses) {
    SCOPED_TRACE(c.name);
    auto info = com::find_class(registered, c.clsid);
    ASSERT_TRUE(info.ok());
    const std::string prog_id = std::string("QorOrmelinZDXServer.") + c.name;
    EXPECT_EQ(info->prog_id, prog_id + ".1");
    EXPECT_EQ(info->version_independent_prog_id, prog_id);
    EXPECT_EQ(info->description, std::string(c.name) + " Class");
    // MaskTest47310 is expected with the threading model spelled in lowercase. Every other class
    // is expected capitalised.
    EXPECT_EQ(info->threading_model, c.clsid == server::CLSID_MaskTest47310 ? "apartment" : "Apartment");
    EXPECT_EQ(info->library, std::filesystem::path(ORMELIN_ZDX_SERVER_LIBRARY));
    const auto* type_library = registered.open("CLSID\\" + c.clsid.to_string() + "\\TypeLib");
    ASSERT_NE(type_library, nullptr);
    EXPECT_EQ(type_library->text(), "{F38946F3-4DDF-11D4-B0F3-0050DAC92304}");
    auto by_name = com::clsid_from_prog_id(registered, prog_id);
    ASSERT_TRUE(by_name.ok());
    EXPECT_EQ(*by_name, c.clsid);
  }
  EXPECT_EQ(com::classes_in_category(registered, server::CATID_OrmelinZDXResources),
            std::vector<com::Guid>{server::CLSID_ResourceServer});
  EXPECT_EQ(com::category_description(registered, server::CATID_OrmelinZDXResources),
            "Tessen Globalization Kit Resources Category Example");

  // Registering again leaves the same keys, not a second set.
  ASSERT_EQ(regsvr(""), 0);
  // The whole registry tree is compared, so any duplicate or extra key written by the second run
  // would fail here.
  EXPECT_EQ(snapshot(), registered);

  ASSERT_EQ(regsvr("-u"), 0);
  const auto unregistered = snapshot();
  for (const auto& c : kClasses) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(com::find_class(unregistered, c.clsid).ok());
    const std::string prog_id = std::string("QorOrmelinZDXServer.") + c.name;
    EXPECT_FALSE(com::clsid_from_prog_id(unregistered, prog_id).ok());
    EXPECT_FALSE(com::clsid_from_prog_id(unregistered, prog_id + ".1").ok());
  }
  // The shared CLSID key itself must survive unregistering. Only the classes' own subkeys go.
  EXPECT_NE(unregistered.open("CLSID"), nullptr);
  EXPECT_TRUE(com::classes_in_category(unregistered, server::CATID_OrmelinZDXResources).empty());
}

}  // namespace
