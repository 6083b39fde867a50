#include "server/qorresourcesproxy.h"

#include <utility>

#include "com/errorinfo.h"
#include "com/module.h"
#include "server/entry.h"
#include "server/progids.h"

namespace server {

namespace {

// For calls that describe their failure (the resources object's own operations).
void check(com::HRESULT hr) {
  if (com::failed(hr)) throw HResultError(hr);
}

// For an interface query, which describes nothing: an older, unrelated description must not
// end up below this failure's context line.
void check_query(com::HRESULT hr) {
  if (com::failed(hr)) com::clear_error_info();
  check(hr);
}

}  // namespace

CQorResourcesProxy::ManagerFactory CQorResourcesProxy::RegistryManagerFactory() {
  return []() -> com::Result<com::Ptr<QorResourceManager>> {
    auto manager = com::create<QorResourceManager>(CLSID_QorResourceManager);
    if (!manager && manager.hr() == com::REGDB_E_CLASSNOTREG) {
      com::clear_error_info();  // not installed is not a failure
      return com::Ptr<QorResourceManager>();
    }
    return manager;
  };
}

CQorResourcesProxy::CQorResourcesProxy(ManagerFactory factory)
    : error_(std::string(kServerProgID)), factory_(std::move(factory)) {}

void CQorResourcesProxy::Reset() noexcept {
  resources_.reset();
  category_.assign(kUnknownCategory);
  help_file_.reset();
  country_ = 0;
  on_module_ = true;
}

void CQorResourcesProxy::Install(com::Ptr<QorResource> resources, std::int32_t country, std::string help_file,
                                 std::string category) {
  resources_ = std::move(resources);
  country_ = country;
  help_file_ = std::move(help_file);
  category_ = std::move(category);
  on_module_ = false;
}

// A failing operation leaves the proxy on the module's resources, so that no half-installed
// resources object is ever used.
template <class Body>
void CQorResourcesProxy::Guarded(std::string_view context, Body&& body) {
  try {
    body();
  } catch (...) {
    Reset();
    rethrow_in_context(error_, context, Kind::bare);
  }
}

com::Ptr<QorResource> CQorResourcesProxy::GetResources() {
  com::Ptr<QorResource> out;
  Guarded("CQorResourcesProxy::GetResources", [&] {
    if (on_module_) return;
    check_query(com::query_interface(resources_.get(), out));
  });
  return out;
}

void CQorResourcesProxy::PutResources(com::IUnknown* resources) {
  Guarded("CQorResourcesProxy::PutResources", [&] {
    if (!resources) return Reset();
    com::Ptr<QorResource> found;
    check_query(com::query_interface(resources, found));
    std::int32_t country = 0;
    check(found->get_CountryCode(&country));
    std::string help_file;
    check(found->get_HelpfileName(&help_file));
    Install(std::move(found), country, std::move(help_file), std::string(kUnknownCategory));
  });
}

void CQorResourcesProxy::LoadResourcesByCategory(std::string_view category, std::int32_t country) {
  constexpr std::string_view kContext = "CQorResourcesProxy::LoadResourcesByCategory";
  // This operation's own failures carry the context in the same report as the message.
  auto raise = [&](com::HRESULT hr, std::string_view message) {
    throw HResultError(error_.ReportException(hr, 0, "{}\n\r{}", kContext, Message(message)));
  };
  try {
    auto manager = factory_();
    if (!manager) raise(manager.hr(), "Failed to create an QorResourceManager object.");
    com::Ptr<com::IUnknown> found;
    if (!*manager || com::failed((*manager)->GetResources(std::string(category), country, &found)) || !found)
      return Reset();
    com::Ptr<QorResource> resources;
    std::string help_file;
    com::HRESULT hr = com::query_interface(found.get(), resources);
    if (com::succeeded(hr)) hr = resources->get_HelpfileName(&help_file);
    if (com::failed(hr)) raise(hr, "Failed to extract helpfile name from resources DLL.");
    Install(std::move(resources), country, std::move(help_file), std::string(category));
  } catch (const HResultError&) {
    Reset();
    throw;
  } catch (...) {
    Reset();
    rethrow_in_context(error_, kContext, Kind::bare);
  }
}

}  // namespace server
