// The wiring every tree object shares: what a call does before the core is installed, the
// install operations and their failures, the help file of the object's reports.
#include "server/treeobject47310.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/errorinfo.h"
#include "server/response47310.h"
#include "scripted_core.h"

namespace {

using com::HRESULT;
using server::CResponse47310;
using server::test::description;

TEST(treeobject47310_test, a_call_before_the_core_is_installed_fails_with_its_context_alone) {
  auto response = com::make<CResponse47310>();
  com::report_error(com::E_ACCESSDENIED, "an earlier, unrelated failure");
  com::VariantBool enabled{};
  EXPECT_EQ(response->get_RespEnabled(1, &enabled), com::E_FAIL);
  EXPECT_EQ(description(), "CResponse47310::get_RespEnabled method failed.");
  EXPECT_EQ(com::peek_error_info()->source, "QorOrmelinZDXServer.Response47310.1");
  EXPECT_EQ(com::peek_error_info()->help_file, "OrmelinControl.hlp");
}

TEST(treeobject47310_test, install_core_refuses_an_object_without_the_core_interface) {
  auto response = com::make<CResponse47310>();
  auto other = com::make<com::Collection>();
  struct Case {
    com::IUnknown* core;
    HRESULT code;
  };
  for (const auto& c : {Case{nullptr, com::E_POINTER},
                        Case{other.get(), com::E_NOINTERFACE}}) {
    EXPECT_EQ(response->InstallCore(c.core), c.code);
    EXPECT_EQ(description(), "CResponse47310::InstallCore method failed.");
  }
}

TEST(treeobject47310_test, install_helpfile_names_the_help_file_of_later_reports) {
  auto response = com::make<CResponse47310>();
  struct Case {
    std::optional<std::string> name;
    std::string reported;
  };
  for (const auto& c : {Case{"/opt/zdx/ZDXServer.hlp", "/opt/zdx/ZDXServer.hlp"}, Case{std::nullopt, ""}}) {
    EXPECT_EQ(response->InstallHelpfile(c.name), com::S_OK);
    EXPECT_EQ(response->Item(1), com::E_FAIL);
    EXPECT_EQ(com::peek_error_info()->help_file, c.reported);
  }
}

TEST(treeobject47310_test, install_resources_switches_the_proxy_and_none_switches_back) {
  auto response = com::make<CResponse47310>();
  auto not_resources = com::make<com::Collection>();
  EXPECT_EQ(response->InstallResources(not_resources.get()), com::E_NOINTERFACE);
  EXPECT_EQ(description().substr(0, description().find('\n')), "CResponse47310::InstallResources method failed.");
  EXPECT_TRUE(response->ResourcesProxy().UsesModuleResources());
  EXPECT_EQ(response->InstallResources(nullptr), com::S_OK);
  EXPECT_TRUE(response->ResourcesProxy().UsesModuleResources());
}

class response47310_test : public server::test::ScriptedCore {};

TEST_F(response47310_test, count_is_two_and_item_gives_no_object_for_any_index) {
  auto response = com::make<CResponse47310>();
  ASSERT_EQ(response->InstallCore(static_cast<server::IResponse47310*>(core_.get())), com::S_OK);
  std::int32_t count = 0;
  EXPECT_EQ(response->get_Count(&count), com::S_OK);
  EXPECT_EQ(count, 2);
  for (std::int32_t index : {0, 1, 2, 3}) {
    com::report_error(com::E_ACCESSDENIED, "an earlier, unrelated failure");
    EXPECT_EQ(response->Item(index), com::E_FAIL) << index;
    EXPECT_EQ(description(), "CResponse47310::Item method failed.") << index;
  }
  EXPECT_TRUE(Writes().empty());
}

}  // namespace
