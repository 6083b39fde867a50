// CQorResourcesDefault: the resource set a control library answers with when the
// localization library is missing, fails or offers a font it does not accept: English,
// Arial 8, the library's own strings.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "resources/resourcelibrary.h"
#include "server/qorlocale.h"

namespace resources {

class CQorResourcesDefault : public com::DispatchObject<server::kQorResourceTable> {
 public:
  explicit CQorResourcesDefault(const ResourceLibrary& library) : library_(library) {}

  com::HRESULT get_FontName(std::string* name) override;
  com::HRESULT get_FontSize(std::int32_t* size) override;
  com::HRESULT get_CodePage(std::int32_t* code_page) override;
  com::HRESULT LoadResString(std::int32_t id, std::string* text) override;
  // The libraries carry no pictures or custom data: both fail with E_FAIL.
  com::HRESULT LoadResPicture(std::int32_t id, std::int32_t format, com::Variant* picture) override;
  com::HRESULT LoadResData(std::int32_t id, std::int32_t format, com::Variant* data) override;
  com::HRESULT Mask(std::int32_t id, com::Variant* picture) override;
  com::HRESULT get_Language(std::string* language) override;
  com::HRESULT get_CountryCode(std::int32_t* country) override;
  com::HRESULT get_PrimaryLanguageID(std::int32_t* id) override;
  com::HRESULT get_SecondaryLanguageID(std::int32_t* id) override;
  com::HRESULT get_Version(std::string* version) override;
  com::HRESULT get_HelpfileName(std::string* name) override;

 private:
  const ResourceLibrary& library_;
};

}  // namespace resources
