// The wiring every tree object shares: what a call does before the core is installed, the
// install operations and their failures, the help file of the object's reports.
#include "server/treeobject47310.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "scripted_core.h"
#include "server/channel47310.h"
#include "server/channels47310.h"
#include "server/measure47310.h"
#include "server/response47310.h"
#include "server/timebase47310.h"

namespace {

using com::HRESULT;
using server::CResponse47310;
using server::test::description;

// With no core installed, get_RespEnabled has nothing to forward to and fails with E_FAIL. The
// error report made just before checks that the failure's text replaces the earlier one rather
// than keeping it. It also checks that the source and help file are the response object's own.
TEST(treeobject47310_test, a_call_before_the_core_is_installed_fails_with_its_context_alone) {
  auto response = com::make<CResponse47310>();
  com::report_error(com::E_ACCESSDENIED, "an earlier, unrelated failure");
  com::VariantBool enabled{};
  EXPECT_EQ(response->get_RespEnabled(1, &enabled), com::E_FAIL);
  EXPECT_EQ(description(), "CResponse47310::get_RespEnabled method failed.");
  EXPECT_EQ(com::peek_error_info()->source, "QorOrmelinZDXServer.Response47310.1");
  EXPECT_EQ(com::peek_error_info()->help_file, "OrmelinControl.hlp");
}

// Each class as a client makes it from its class factory, called late-bound by name.
TEST(treeobject47310_test, every_class_fails_forwarded_calls_before_its_core_is_installed) {
  // Each case pairs a class factory with the automation interface whose error info the object must
  // support. It also holds a member called late-bound by name with its arguments, and the context
  // expected to open the failure text.
  struct Case {
    com::FactoryFn factory;
    com::Guid automation;
    const char* member;
    std::vector<com::Variant> args;
    const char* context;
  };
  // Contexts differ in form: Response, Channels and Channel members report as get_ plus the name,
  // while the other classes report the bare member name.
  const Case cases[] = {
      {com::factory<server::CAmplitude47310>, server::IAmplitude47310::iid, "VPP", {1}, "CAmplitude47310::VPP"},
      {com::factory<server::CTime47310>, server::ITime47310::iid, "FallTime", {1, 0}, "CTime47310::FallTime"},
      {com::factory<server::CHistogram47310>, server::IHistogram47310::iid, "Axis", {}, "CHistogram47310::Axis"},
      {com::factory<server::CMaskTest47310>,
       server::IMaskTest47310::iid,
       "MaskTestOn",
       {},
       "CMaskTest47310::MaskTestOn"},
      {com::factory<server::CMarker47310>, server::IMarker47310::iid, "DeltaY", {}, "CMarker47310::DeltaY"},
      {com::factory<server::CTDR47310>,
       server::ITDR47310::iid,
       "ResponseChannelStatus",
       {1, 2},
       "CTDR47310::ResponseChannelStatus"},
      {com::factory<server::CTimebase47310>,
       server::ITimebase47310::iid,
       "TimebaseScale",
       {"TIME"},
       "CTimebase47310::TimebaseScale"},
      {com::factory<server::CMeasure47310>,
       server::IMeasure47310::iid,
       "ExtinctionRatio",
       {1, "DB"},
       "CMeasure47310::ExtinctionRatio"},
      {com::factory<server::CResponse47310>,
       server::IResponse47310::iid,
       "RespEnabled",
       {1},
       "CResponse47310::get_RespEnabled"},
      {com::factory<server::CChannels47310>, server::IChannels47310::iid, "Count", {}, "CChannels47310::get_Count"},
      {com::factory<server::CChannel47310>, server::IChannel47310::iid, "Enabled", {}, "CChannel47310::get_Enabled"},
  };
  // Each object is made as IDispatch and called through invoke with both method and property-get
  // flags, so members with arguments and plain properties go through the same call.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    com::Ptr<com::IDispatch> object;
    ASSERT_EQ(c.factory()->CreateInstance(nullptr, com::IDispatch::iid, object.put_void()), com::S_OK);
    com::report_error(com::E_ACCESSDENIED, "an earlier, unrelated failure");
    auto result = com::invoke(object.get(), c.member, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, c.args);
    EXPECT_EQ(result.hr(), com::E_FAIL);
    EXPECT_EQ(description(), std::string(c.context) + " method failed.");
    auto support = object.query<com::ISupportErrorInfo>();
    ASSERT_TRUE(support);
    // Error info must be claimed for the class's automation interface (S_OK) and disclaimed for
    // IInstallCore (S_FALSE).
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.automation), com::S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(server::IInstallCore::iid), com::S_FALSE);
  }
}

TEST(treeobject47310_test, install_core_refuses_an_object_without_the_core_interface) {
  auto response = com::make<CResponse47310>();
  auto other = com::make<com::Collection>();
  // Null gives E_POINTER, and a Collection, which lacks the core interface, gives E_NOINTERFACE;
  // both leave the same InstallCore failure text.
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
  // The installed name becomes the help_file of later reports; nullopt gives an empty help file,
  // not the default OrmelinControl.hlp. Item(1) fails here, giving a report whose help file can be
  // read.
  for (const auto& c : {Case{"/opt/zdx/ZDXServer.hlp", "/opt/zdx/ZDXServer.hlp"}, Case{std::nullopt, ""}}) {
    EXPECT_EQ(response->InstallHelpfile(c.name), com::S_OK);
    EXPECT_EQ(response->Item(1), com::E_FAIL);
    EXPECT_EQ(com::peek_error_info()->help_file, c.reported);
  }
}

// A Collection is not a resources object, so InstallResources fails with E_NOINTERFACE and the
// proxy stays on the module's resources. Only the description's first line is compared, since the
// text can carry further lines. Passing null succeeds and leaves the module resources in use.
TEST(treeobject47310_test, install_resources_switches_the_proxy_and_none_switches_back) {
  auto response = com::make<CResponse47310>();
  auto not_resources = com::make<com::Collection>();
  EXPECT_EQ(response->InstallResources(not_resources.get()), com::E_NOINTERFACE);
  EXPECT_EQ(description().substr(0, description().find('\n')), "CResponse47310::InstallResources method failed.");
  EXPECT_TRUE(response->ResourcesProxy().UsesModuleResources());
  EXPECT_EQ(response->InstallResources(nullptr), com::S_OK);
  EXPECT_TRUE(response->ResourcesProxy().UsesModuleResources());
}

// SetUp connects a scripted core at firmware A.04.00 before each test and clears the connection
// traffic from the record.
class response47310_test : public server::test::ScriptedCore {};

// Count reports 2, yet Item fails for every index 0 to 3, both inside and outside the counted
// range. Each failure's text replaces the earlier report.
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
  // No text reached the instrument, so Count and Item are answered without the I/O component.
  EXPECT_TRUE(Writes().empty());
}

}  // namespace
