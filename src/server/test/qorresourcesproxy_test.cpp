/*
 * Tests the resources proxy, which either holds an installed resources object or falls back to the
 * module's own resources. On the module it reports country 0, no resources object, no help file
 * and kUnknownCategory, and Message returns its text unchanged. PutResources installs an object
 * that is a QorResource and takes its country and help file from it. Null resets the proxy to the
 * module, and an object that is not a QorResource is refused with E_NOINTERFACE, which also resets
 * it. LoadResourcesByCategory gets a manager from the factory given at construction and installs
 * whatever resources it returns for the category and country.
 */
#include "server/qorresourcesproxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "com/errorinfo.h"
#include "ioutils/dispatch_stub.h"
#include "server/hresulterror.h"
#include "server/resourceserver.h"

namespace {

using server::CQorResourcesProxy;
using server::QorResourceManager;
using ManagerResult = com::Result<com::Ptr<QorResourceManager>>;

// A localization library's manager that answers one category with the server's resources.
class FakeManager : public ioutils::DispatchStub<com::Object<QorResourceManager>> {
 public:
  // Records what it was asked for, e.g. "{KNOWN}/49", and refuses any other category with E_FAIL.
  com::HRESULT GetResources(const std::string& category, std::int32_t country,
                            com::Ptr<com::IUnknown>* resources) override {
    asked = category + "/" + std::to_string(country);
    if (category != "{KNOWN}") return com::E_FAIL;
    *resources = com::Ptr<com::IUnknown>(static_cast<server::QorResource*>(com::make<server::ResourceServer>().get()));
    return com::S_OK;
  }
  std::string asked;
};

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

void expect_on_module(CQorResourcesProxy& proxy) {
  EXPECT_TRUE(proxy.UsesModuleResources());
  EXPECT_EQ(proxy.GetCountryCode(), 0);
  EXPECT_FALSE(proxy.GetResources());
  EXPECT_FALSE(proxy.HelpFile());
  EXPECT_EQ(proxy.CategoryText(), CQorResourcesProxy::kUnknownCategory);
}

TEST(qorresourcesproxy_test, installs_and_resets_a_resources_object) {
  CQorResourcesProxy proxy;
  expect_on_module(proxy);
  auto resources = com::make<server::ResourceServer>();
  proxy.PutResources(static_cast<server::QorResource*>(resources.get()));
  EXPECT_FALSE(proxy.UsesModuleResources());
  EXPECT_EQ(proxy.GetCountryCode(), 1);
  EXPECT_EQ(proxy.HelpFile(), ".\\Help\\ZaZeririrER.hlp");
  // The installed object itself is returned, not a different object.
  EXPECT_EQ(proxy.GetResources().get(), static_cast<server::QorResource*>(resources.get()));
  proxy.PutResources(nullptr);
  expect_on_module(proxy);
  // With no resources installed, Message gives back its text unchanged, and "%d" is not formatted.
  EXPECT_EQ(proxy.Message("Any text %d"), "Any text %d");
}

TEST(qorresourcesproxy_test, an_object_without_resources_is_refused_and_resets) {
  CQorResourcesProxy proxy;
  auto resources = com::make<server::ResourceServer>();
  proxy.PutResources(static_cast<server::QorResource*>(resources.get()));
  auto manager = com::make<FakeManager>();  // answers no QorResource
  com::clear_error_info();
  try {
    // The manager is not a QorResource, so the proxy throws E_NOINTERFACE.
    proxy.PutResources(static_cast<QorResourceManager*>(manager.get()));
    ADD_FAILURE() << "accepted";
  } catch (const server::HResultError& e) {
    EXPECT_EQ(e.hr(), com::E_NOINTERFACE);
  }
  // The description is only the method name, and the source is the top-level object's ProgID.
  EXPECT_EQ(description(), "CQorResourcesProxy::PutResources");
  EXPECT_EQ(com::peek_error_info()->source, "QorOrmelinZDXServer.QorOrmelinZDXServer.1");
  // The refusal also drops the resources installed before, so the proxy is back on the module.
  expect_on_module(proxy);
}

TEST(qorresourcesproxy_test, load_by_category) {
  auto manager = com::make<FakeManager>();
  struct Case {
    const char* name;
    std::function<ManagerResult()> factory;
    const char* category;
    bool installed;
  };
  const Case cases[] = {
      {"no library installed", [] { return ManagerResult(com::Ptr<QorResourceManager>()); }, "{KNOWN}", false},
      {"registry without the library", CQorResourcesProxy::RegistryManagerFactory(), "{KNOWN}", false},
      {"category unknown to the library", [&] { return ManagerResult(com::Ptr<QorResourceManager>(manager)); },
       "{OTHER}", false},
      {"category found", [&] { return ManagerResult(com::Ptr<QorResourceManager>(manager)); }, "{KNOWN}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQorResourcesProxy proxy(c.factory);
    proxy.LoadResourcesByCategory(c.category, 49);
    EXPECT_EQ(proxy.UsesModuleResources(), !c.installed);
    EXPECT_EQ(proxy.GetCountryCode(), c.installed ? 49 : 0);
    // The category is remembered only when resources were actually installed.
    EXPECT_EQ(proxy.CategoryText(), c.installed ? c.category : CQorResourcesProxy::kUnknownCategory);
    EXPECT_EQ(static_cast<bool>(proxy.GetResources()), c.installed);
  }
  // Only the last two cases reach the fake manager, so the final "{KNOWN}" call with country 49
  // overwrites the "{OTHER}/49" request.
  EXPECT_EQ(manager->asked, "{KNOWN}/49");

  CQorResourcesProxy failing([] { return ManagerResult::fail(com::E_OUTOFMEMORY); });
  // A factory that fails, rather than returning no manager, makes the load throw.
  EXPECT_THROW(failing.LoadResourcesByCategory("{KNOWN}", 1), server::HResultError);
  // The method name and the cause are joined by "\n\r", not by a single newline.
  EXPECT_EQ(description(), "CQorResourcesProxy::LoadResourcesByCategory\n\rFailed to create an QorResourceManager object.");
  expect_on_module(failing);
}

}  // namespace
