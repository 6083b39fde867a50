/*
 * Exposes the resource client properties over the resource proxy, reporting failures through the
 * shared error object in the bare context form. Setting resources also sets the help file and runs
 * the optional installer. LoadResources loads by category and then goes through get_Resources and
 * putref_Resources, so loaded resources take the same path as resources set from outside.
 */
#include "server/iqorresourceclientimpl.h"

#include <utility>

#include "com/errorinfo.h"
#include "server/entry.h"
#include "server/qorlocale.h"

namespace server {

IQorResourceClientImpl::IQorResourceClientImpl(CQorResourcesProxy& proxy, CQorErrorObject& error,
                                               TreeInstaller installer)
    : proxy_(proxy), error_(error), installer_(std::move(installer)) {}

com::HRESULT IQorResourceClientImpl::get_CategoryId(std::string* category) {
  return entry(error_, "IQorResourceClientImpl::get_CategoryId", Kind::bare, [&](ResultVar& hr) {
    require_out(error_, hr, category);
    *category = kResourcesCategoryText;
  });
}

com::HRESULT IQorResourceClientImpl::get_CountryCode(std::int32_t* country) {
  return entry(error_, "IQorResourceClientImpl::get_CountryCode", Kind::bare, [&](ResultVar& hr) {
    require_out(error_, hr, country);
    *country = proxy_.GetCountryCode();
  });
}

com::HRESULT IQorResourceClientImpl::get_Resources(com::Ptr<com::IDispatch>* resources) {
  return entry(error_, "IQorResourceClientImpl::get_Resources", Kind::bare, [&](ResultVar& hr) {
    require_out(error_, hr, resources);
    *resources = com::Ptr<com::IDispatch>(hr.keep([&] { return proxy_.GetResources(); }));
  });
}

com::HRESULT IQorResourceClientImpl::putref_Resources(com::IUnknown* resources) {
  return entry(error_, "IQorResourceClientImpl::put_Resources", Kind::bare, [&](ResultVar& hr) {
    std::string help_file(kDefaultHelpFile);
    // With null resources the default help file is kept; otherwise the help file name comes from
    // the QorResource interface, and a failed query fails the call before the proxy is changed.
    if (resources) {
      com::Ptr<QorResource> found;
      hr = com::query_interface(resources, found);
      // The query describes nothing; no older description may stand below the context.
      if (com::failed(hr.value())) com::clear_error_info();
      check(hr);
      hr.check(found->get_HelpfileName(&help_file));
    }
    hr.keep([&] { proxy_.PutResources(resources); });
    // The help file is set only after the proxy accepts the resources, and the installer, when
    // set, gets the same resources and help file last.
    error_.PutHelpFile(help_file);
    if (installer_) hr.keep([&] { installer_(resources, help_file); });
  });
}

com::HRESULT IQorResourceClientImpl::LoadResources(std::int32_t country) {
  return entry(error_, "IQorResourceClientImpl::LoadResources", Kind::bare, [&](ResultVar& hr) {
    hr.keep([&] { proxy_.LoadResourcesByCategory(kResourcesCategoryText, country); });
    com::Ptr<com::IDispatch> loaded;
    hr.check(get_Resources(&loaded));
    hr.check(putref_Resources(loaded.get()));
  });
}

}  // namespace server
