// IQorResourceClientImpl: what the top-level server object answers as the localization
// library's resource client. The object's QorResourceClient members forward here; installing
// resources into the object tree is the owner's hook, since only the owner knows its tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "server/qorerrorobject.h"
#include "server/qorresourcesproxy.h"

namespace server {

class IQorResourceClientImpl {
 public:
  // Gives every object of the tree the resources (or none) and the help file.
  using TreeInstaller = std::function<void(com::IUnknown* resources, const std::string& help_file)>;

  static constexpr std::string_view kDefaultHelpFile = "OrmelinZDXServer.hlp";

  // proxy and error are the owner's and must outlive this object.
  IQorResourceClientImpl(CQorResourcesProxy& proxy, CQorErrorObject& error, TreeInstaller installer = {});
  void SetTreeInstaller(TreeInstaller installer) { installer_ = std::move(installer); }

  com::HRESULT get_CategoryId(std::string* category);
  com::HRESULT get_CountryCode(std::int32_t* country);
  com::HRESULT get_Resources(com::Ptr<com::IDispatch>* resources);
  com::HRESULT putref_Resources(com::IUnknown* resources);
  com::HRESULT LoadResources(std::int32_t country);

 private:
  CQorResourcesProxy& proxy_;
  CQorErrorObject& error_;
  TreeInstaller installer_;
};

}  // namespace server
