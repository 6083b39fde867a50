/*
 * These tests check IQorResourceClientImpl, which passes a resources object, or one loaded by
 * locale, into a CQorResourcesProxy and sets the help file on a shared CQorErrorObject. Each time
 * it does, it hands the help file to an install callback, which in the fixture records it,
 * prefixed with "+" when a resources object came with it. Failures leave an error description that
 * begins with the client's method name. Any inner calls' names follow, and the code returned is
 * the innermost failing call's.
 */
#include "server/iqorresourceclientimpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "server/resourceserver.h"

namespace {

using server::IQorResourceClientImpl;

class iqorresourceclientimpl_test : public ::testing::Test {
 protected:
  // Error info is cleared before each test, so each test reads only descriptions it caused.
  void SetUp() override { com::clear_error_info(); }
  server::CQorErrorObject error_{"QorOrmelinZDXServer.QorOrmelinZDXServer.1"};
  // This factory succeeds but yields a null manager. LoadResources then falls back to the module's
  // own resources and the default help file.
  server::CQorResourcesProxy proxy_{[] { return com::Result(com::Ptr<server::QorResourceManager>()); }};
  std::vector<std::string> installed_;  // help file handed to the tree, "+" when resources came with it
  IQorResourceClientImpl client_{proxy_, error_, [this](com::IUnknown* resources, const std::string& help) {
                                   installed_.push_back((resources ? "+" : "") + help);
                                 }};
};

// Putting a ResourceServer gives country code 1, and the help file from those resources reaches
// both the error object and the tree. Putting null again installs the default help file, this time
// with no resources attached.
TEST_F(iqorresourceclientimpl_test, resources_put_reach_proxy_error_object_and_tree) {
  auto resources = com::make<server::ResourceServer>();
  // The cast selects the QorResource interface of the server object.
  ASSERT_EQ(client_.putref_Resources(static_cast<server::QorResource*>(resources.get())), com::S_OK);
  std::int32_t country = 0;
  ASSERT_EQ(client_.get_CountryCode(&country), com::S_OK);
  EXPECT_EQ(country, 1);
  EXPECT_EQ(error_.HelpFile(), ".\\Help\\ZaZeririrER.hlp");
  com::Ptr<com::IDispatch> current;
  ASSERT_EQ(client_.get_Resources(&current), com::S_OK);
  EXPECT_TRUE(current);
  ASSERT_EQ(client_.putref_Resources(nullptr), com::S_OK);
  EXPECT_EQ(installed_, (std::vector<std::string>{"+.\\Help\\ZaZeririrER.hlp", "OrmelinZDXServer.hlp"}));
  std::string category;
  ASSERT_EQ(client_.get_CategoryId(&category), com::S_OK);
  EXPECT_EQ(category, "{010E73FC-DD01-4406-AC83-E09104FB7E6C}");
}

TEST_F(iqorresourceclientimpl_test, loading_without_a_library_installs_the_default_help_file) {
  ASSERT_EQ(client_.LoadResources(1033), com::S_OK);
  EXPECT_EQ(installed_, std::vector<std::string>{"OrmelinZDXServer.hlp"});
  EXPECT_EQ(error_.HelpFile(), "OrmelinZDXServer.hlp");
  EXPECT_TRUE(proxy_.UsesModuleResources());
}

// An object that does not offer the resources interface is refused with E_NOINTERFACE, and the
// callback is never called. The description then holds only the client's method name.
TEST_F(iqorresourceclientimpl_test, failures_name_the_operation) {
  EXPECT_EQ(client_.get_CategoryId(nullptr), com::E_POINTER);
  EXPECT_EQ(com::peek_error_info()->description,
            "IQorResourceClientImpl::get_CategoryId\nA required output argument is missing.");
  struct Plain : com::Object<com::ISupportErrorInfo> {
    com::HRESULT InterfaceSupportsErrorInfo(const com::Guid&) override { return com::S_OK; }
  };
  auto plain = com::make<Plain>();
  EXPECT_EQ(client_.putref_Resources(plain.get()), com::E_NOINTERFACE);
  EXPECT_EQ(com::peek_error_info()->description, "IQorResourceClientImpl::put_Resources");
  EXPECT_TRUE(installed_.empty());
}

// The code that comes back is the failing call's, also when the proxy made the call.
TEST_F(iqorresourceclientimpl_test, failures_return_the_failing_calls_code) {
  // The server's own E_ACCESSDENIED passes through the proxy unchanged. Its text is stacked below
  // the client and proxy method names.
  struct NoCountry : server::ResourceServer {
    com::HRESULT get_CountryCode(std::int32_t*) override {
      com::report_error(com::E_ACCESSDENIED, "No country here.");
      return com::E_ACCESSDENIED;
    }
  };
  auto resources = com::make<NoCountry>();
  EXPECT_EQ(client_.putref_Resources(static_cast<server::QorResource*>(resources.get())), com::E_ACCESSDENIED);
  EXPECT_EQ(com::peek_error_info()->description,
            "IQorResourceClientImpl::put_Resources\nCQorResourcesProxy::PutResources\nNo country here.");

  // A failing factory makes LoadResources return that factory's code, CO_E_DLLNOTFOUND. This
  // client has no callback, so the fixture's record stays empty.
  server::CQorResourcesProxy no_library{
      [] { return com::Result<com::Ptr<server::QorResourceManager>>::fail(com::CO_E_DLLNOTFOUND); }};
  IQorResourceClientImpl client{no_library, error_};
  com::clear_error_info();
  EXPECT_EQ(client.LoadResources(1033), com::CO_E_DLLNOTFOUND);
  EXPECT_EQ(com::peek_error_info()->description,
            "IQorResourceClientImpl::LoadResources\nCQorResourcesProxy::LoadResourcesByCategory\n\r"
            "Failed to create an QorResourceManager object.");
  EXPECT_TRUE(installed_.empty());
}

}  // namespace
