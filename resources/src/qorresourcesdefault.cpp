/*
 * Answers every QorResource query with fixed values, except strings and the help file, which come
 * from the control library the set was built with. Its country of 0 is what the agent treats as
 * the default set's own country, and its size of 8 matches the agent's initial remembered size.
 */
#include "resources/qorresourcesdefault.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace resources {

namespace {

constexpr std::string_view kSource = "CQorResourcesDefault";

// A null out-pointer is refused with E_POINTER; otherwise the value is converted to the out type
// and written.
template <class T, class V>
com::HRESULT answer(T* out, V value) {
  if (!out) return com::E_POINTER;
  *out = T(value);
  return com::S_OK;
}

}  // namespace

com::HRESULT CQorResourcesDefault::get_FontName(std::string* name) { return answer(name, "Arial"); }
com::HRESULT CQorResourcesDefault::get_FontSize(std::int32_t* size) { return answer(size, 8); }
com::HRESULT CQorResourcesDefault::get_CodePage(std::int32_t* code_page) { return answer(code_page, 1); }

// A missing id still succeeds, with a text naming the id, so a control shows "Failed to load
// string for resource id=561" instead of the step failing.
com::HRESULT CQorResourcesDefault::LoadResString(std::int32_t id, std::string* text) {
  if (!text) return com::E_POINTER;
  auto found = library_.string(id);
  *text = found ? std::string(*found) : fmt::format("Failed to load string for resource id={}", id);
  return com::S_OK;
}

// Records error info with this class as its source, then returns E_FAIL.
com::HRESULT CQorResourcesDefault::LoadResPicture(std::int32_t id, std::int32_t, com::Variant*) {
  return com::report_error(com::E_FAIL, fmt::format("There is no picture resource {}.", id), std::string(kSource));
}

com::HRESULT CQorResourcesDefault::LoadResData(std::int32_t id, std::int32_t, com::Variant*) {
  return com::report_error(com::E_FAIL, fmt::format("There is no data resource {}.", id), std::string(kSource));
}

// Returns E_NOTIMPL without recording any error info.
com::HRESULT CQorResourcesDefault::Mask(std::int32_t, com::Variant*) { return com::E_NOTIMPL; }
com::HRESULT CQorResourcesDefault::get_Language(std::string* language) { return answer(language, "English US"); }
com::HRESULT CQorResourcesDefault::get_CountryCode(std::int32_t* country) { return answer(country, 0); }
com::HRESULT CQorResourcesDefault::get_PrimaryLanguageID(std::int32_t* id) { return answer(id, 1); }
com::HRESULT CQorResourcesDefault::get_SecondaryLanguageID(std::int32_t* id) { return answer(id, 0); }
com::HRESULT CQorResourcesDefault::get_Version(std::string* version) { return answer(version, "1.0.0.0"); }
com::HRESULT CQorResourcesDefault::get_HelpfileName(std::string* name) { return answer(name, library_.help_file); }

}  // namespace resources
