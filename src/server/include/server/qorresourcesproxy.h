// CQorResourcesProxy: the resources one server object works with. It starts on the module's
// own resources and switches to a localization library's resources object once one is
// installed (PutResources) or found (LoadResourcesByCategory).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "com/result.h"
#include "com/unknown.h"
#include "server/qorerrorobject.h"
#include "server/qorlocale.h"

namespace server {

class CQorResourcesProxy {
 public:
  // Makes the localization library's resource manager. An empty pointer (with success)
  // means that no library is installed, which is not a failure: the proxy then stays on
  // the module's own resources.
  using ManagerFactory = std::function<com::Result<com::Ptr<QorResourceManager>>()>;

  static constexpr std::string_view kUnknownCategory = "{COMPONENT-CATGEORY-IS-UNKNOWN}";

  // The manager of the class registry; a class that is not registered counts as absent.
  static ManagerFactory RegistryManagerFactory();

  // Failures are reported on behalf of the top-level server class.
  explicit CQorResourcesProxy(ManagerFactory factory = RegistryManagerFactory());

  std::int32_t GetCountryCode() const noexcept { return country_; }
  // None while the module's own resources are in use.
  com::Ptr<QorResource> GetResources();
  // An object answering QorResource switches to it; none goes back to the module.
  void PutResources(com::IUnknown* resources);
  // Finding nothing for the category and country is not a failure: the proxy resets.
  void LoadResourcesByCategory(std::string_view category, std::int32_t country);
  // The localized form of a message text; this version passes texts through unchanged.
  std::string_view Message(std::string_view text) const noexcept { return text; }

  bool UsesModuleResources() const noexcept { return on_module_; }
  const std::optional<std::string>& HelpFile() const noexcept { return help_file_; }
  const std::string& CategoryText() const noexcept { return category_; }
  CQorErrorObject& ErrorObject() noexcept { return error_; }

 private:
  void Reset() noexcept;
  void Install(com::Ptr<QorResource> resources, std::int32_t country, std::string help_file,
               std::string category);
  template <class Body>
  void Guarded(std::string_view context, Body&& body);

  CQorErrorObject error_;
  ManagerFactory factory_;
  bool on_module_ = true;
  com::Ptr<QorResource> resources_;
  std::int32_t country_ = 0;
  std::optional<std::string> help_file_;
  std::string category_{kUnknownCategory};
};

}  // namespace server
