// The interfaces of the maker's localization library (QorLocale) that the server implements
// or calls: the resources of one category and country (QorResource), the resource manager
// that finds them, and the resource client through which a host pushes resources into an
// object tree. The library itself is not installed here; the server relies only on these
// operations, by slot.
#pragma once

#include <cstdint>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace server {

inline constexpr com::Guid IID_QorResource = com::Guid::literal("{695B0F0D-9880-11D3-8EDB-00108301AE36}");
inline constexpr com::Guid CLSID_QorResourceManager = com::Guid::literal("{ACBE0788-987E-11D3-8EDB-00108301AE36}");
inline constexpr com::Guid IID_QorResourceManager = com::Guid::literal("{695B0F0F-9880-11D3-8EDB-00108301AE36}");
// The library's type library is not available here, so its resource-client interface has
// this platform's identifier.
inline constexpr com::Guid IID_QorResourceClient = com::Guid::literal("{3B1E7A52-6C0D-4E8A-9F2B-7D41C5A09E13}");

// The server's resource category; also registered as a component category.
inline constexpr com::Guid CATID_OrmelinZDXResources = com::Guid::literal("{010E73FC-DD01-4406-AC83-E09104FB7E6C}");
inline constexpr std::string_view kResourcesCategoryText = "{010E73FC-DD01-4406-AC83-E09104FB7E6C}";
inline constexpr std::string_view kResourcesCategoryDescription = "Tessen Globalization Kit Resources Category Example";

struct QorResource : com::IDispatch {
  static constexpr com::Guid iid = IID_QorResource;
  using base = com::IDispatch;

  virtual com::HRESULT get_FontName(std::string* name) = 0;                                      // 7
  virtual com::HRESULT get_FontSize(std::int32_t* size) = 0;                                     // 8
  virtual com::HRESULT get_CodePage(std::int32_t* code_page) = 0;                                // 9
  virtual com::HRESULT LoadResString(std::int32_t id, std::string* text) = 0;                    // 10
  virtual com::HRESULT LoadResPicture(std::int32_t id, std::int32_t format, com::Variant* picture) = 0;  // 11
  virtual com::HRESULT LoadResData(std::int32_t id, std::int32_t format, com::Variant* data) = 0;  // 12
  virtual com::HRESULT Mask(std::int32_t id, com::Variant* picture) = 0;                         // 13
  virtual com::HRESULT get_Language(std::string* language) = 0;                                  // 14
  virtual com::HRESULT get_CountryCode(std::int32_t* country) = 0;                               // 15
  virtual com::HRESULT get_PrimaryLanguageID(std::int32_t* id) = 0;                              // 16
  virtual com::HRESULT get_SecondaryLanguageID(std::int32_t* id) = 0;                            // 17
  virtual com::HRESULT get_Version(std::string* version) = 0;                                    // 18
  virtual com::HRESULT get_HelpfileName(std::string* name) = 0;                                  // 19
};

struct QorResourceManager : com::IDispatch {
  static constexpr com::Guid iid = IID_QorResourceManager;
  using base = com::IDispatch;

  // The resources of a category for a country; fails when the library has none.
  virtual com::HRESULT GetResources(const std::string& category, std::int32_t country,
                                    com::Ptr<com::IUnknown>* resources) = 0;  // 7
};

struct QorResourceClient : com::IDispatch {
  static constexpr com::Guid iid = IID_QorResourceClient;
  using base = com::IDispatch;

  virtual com::HRESULT get_CategoryId(std::string* category) = 0;            // 7
  virtual com::HRESULT get_CountryCode(std::int32_t* country) = 0;           // 8
  virtual com::HRESULT get_Resources(com::Ptr<com::IDispatch>* resources) = 0;  // 9
  virtual com::HRESULT putref_Resources(com::IUnknown* resources) = 0;       // 10
  virtual com::HRESULT LoadResources(std::int32_t country) = 0;              // 11
};

}  // namespace server
