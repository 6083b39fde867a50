// The interfaces of the maker's localization library (QorLocale) that the server implements
// or calls: the resources of one category and country (QorResource), the resource manager
// that finds them, and the resource client through which a host pushes resources into an
// object tree. The library itself is not installed here; the server relies only on these
// operations, by slot.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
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

// Late binding of the two interfaces the server implements. The library's dispatch
// identifiers are not known here; these follow the slot order.
inline constexpr auto kQorResourceTable = com::dispatch_table<QorResource>(
    com::property<&QorResource::get_FontName>("FontName", 1),
    com::property<&QorResource::get_FontSize>("FontSize", 2),
    com::property<&QorResource::get_CodePage>("CodePage", 3),
    com::method<&QorResource::LoadResString>("LoadResString", 4),
    com::method<&QorResource::LoadResPicture>("LoadResPicture", 5),
    com::method<&QorResource::LoadResData>("LoadResData", 6),
    com::method<&QorResource::Mask>("Mask", 7),
    com::property<&QorResource::get_Language>("Language", 8),
    com::property<&QorResource::get_CountryCode>("CountryCode", 9),
    com::property<&QorResource::get_PrimaryLanguageID>("PrimaryLanguageID", 10),
    com::property<&QorResource::get_SecondaryLanguageID>("SecondaryLanguageID", 11),
    com::property<&QorResource::get_Version>("Version", 12),
    com::property<&QorResource::get_HelpfileName>("HelpfileName", 13));

inline constexpr auto kQorResourceClientTable = com::dispatch_table<QorResourceClient>(
    com::property<&QorResourceClient::get_CategoryId>("CategoryId", 1),
    com::property<&QorResourceClient::get_CountryCode>("CountryCode", 2),
    com::property<&QorResourceClient::get_Resources>("Resources", 3),
    com::property_putref<&QorResourceClient::putref_Resources>("Resources", 3),
    com::method<&QorResourceClient::LoadResources>("LoadResources", 4));

}  // namespace server
