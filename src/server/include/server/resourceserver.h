// ResourceServer: the resources of the server's own category, answered from the module's
// fixed values and string table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/variant.h"
#include "server/progids.h"
#include "server/qorlocale.h"

namespace server {

// The class identifier of ResourceServer; clients and the registry find the class by this value,
// so it has to stay the same once the class is registered.
inline constexpr com::Guid CLSID_ResourceServer = com::Guid::literal("{C9160515-838F-11D4-98C9-080009C12B46}");

// ResourceServer answers the QorResource members from the module itself, through the overrides
// below and by name through kQorResourceTable.
class ResourceServer : public com::DispatchObject<kQorResourceTable> {
 public:
  static constexpr std::int32_t kMaxStringLength = 2048;
  // The module's string resource of that id.
  static std::optional<std::string_view> ModuleString(std::int32_t id);

  com::HRESULT get_FontName(std::string* name) override;
  com::HRESULT get_FontSize(std::int32_t* size) override;
  com::HRESULT get_CodePage(std::int32_t* code_page) override;
  // Texts are looked up by numeric id; ModuleString is the lookup in the module's string table and
  // gives none when no string has that id.
  com::HRESULT LoadResString(std::int32_t id, std::string* text) override;
  com::HRESULT LoadResPicture(std::int32_t id, std::int32_t format, com::Variant* picture) override;
  com::HRESULT LoadResData(std::int32_t id, std::int32_t format, com::Variant* data) override;
  com::HRESULT Mask(std::int32_t id, com::Variant* picture) override;
  com::HRESULT get_Language(std::string* language) override;
  com::HRESULT get_CountryCode(std::int32_t* country) override;
  com::HRESULT get_PrimaryLanguageID(std::int32_t* id) override;
  com::HRESULT get_SecondaryLanguageID(std::int32_t* id) override;
  com::HRESULT get_Version(std::string* version) override;
  com::HRESULT get_HelpfileName(std::string* name) override;
};

}  // namespace server
