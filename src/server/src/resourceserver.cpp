/*
 * Answers resource queries from fixed values: one module string, font, code page, language,
 * country, version and help file values. Picture, data and mask requests return E_NOTIMPL. Every
 * answer is written only through a non-null out pointer; a null pointer returns E_POINTER and
 * nothing is written.
 */
#include "server/resourceserver.h"

#include <array>
#include <utility>

#include <fmt/format.h>

namespace server {

namespace {

struct StringResource {
  std::int32_t id;
  std::string_view text;
};
// The module string table; ids not listed here count as missing.
constexpr std::array kStrings{StringResource{100, "OrmelinZDXServer"}};

// Writes value only when out is not null and then returns S_OK.
template <class T>
com::HRESULT answer(T* out, T value) {
  if (!out) return com::E_POINTER;
  *out = std::move(value);
  return com::S_OK;
}

// Even though nothing is offered, a null out pointer is reported as E_POINTER rather than
// E_NOTIMPL.
com::HRESULT not_offered(const void* out) { return out ? com::E_NOTIMPL : com::E_POINTER; }

}  // namespace

// Returns the first entry with a matching id, cut to at most kMaxStringLength characters. An
// unknown id gives nullopt.
std::optional<std::string_view> ResourceServer::ModuleString(std::int32_t id) {
  for (const auto& entry : kStrings)
    if (entry.id == id) return entry.text.substr(0, kMaxStringLength);
  return std::nullopt;
}

com::HRESULT ResourceServer::get_FontName(std::string* name) { return answer(name, std::string("Arial")); }
com::HRESULT ResourceServer::get_FontSize(std::int32_t* size) { return answer(size, 8); }
com::HRESULT ResourceServer::get_CodePage(std::int32_t* code_page) { return answer(code_page, 1); }

// A missing string is answered with a text that names it, so a caller always has something
// to show; there is no system error text to add on this platform.
com::HRESULT ResourceServer::LoadResString(std::int32_t id, std::string* text) {
  const auto found = ModuleString(id);
  return answer(text, found ? std::string(*found) : fmt::format("Resource not found (id = {}).", id));
}

com::HRESULT ResourceServer::LoadResPicture(std::int32_t, std::int32_t, com::Variant* picture) {
  return not_offered(picture);
}
com::HRESULT ResourceServer::LoadResData(std::int32_t, std::int32_t, com::Variant* data) { return not_offered(data); }
com::HRESULT ResourceServer::Mask(std::int32_t, com::Variant* picture) { return not_offered(picture); }

com::HRESULT ResourceServer::get_Language(std::string* language) { return answer(language, std::string("English(US)")); }
com::HRESULT ResourceServer::get_CountryCode(std::int32_t* country) { return answer(country, 1); }
com::HRESULT ResourceServer::get_PrimaryLanguageID(std::int32_t* id) { return answer(id, 9); }
com::HRESULT ResourceServer::get_SecondaryLanguageID(std::int32_t* id) { return answer(id, 1); }
com::HRESULT ResourceServer::get_Version(std::string* version) { return answer(version, std::string("1.0.0.0")); }
com::HRESULT ResourceServer::get_HelpfileName(std::string* name) {
  return answer(name, std::string(".\\Help\\ZaZeririrER.hlp"));
}

}  // namespace server
