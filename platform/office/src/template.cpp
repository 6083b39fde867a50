/*
 * Property accessors for a template file: its name, its folder, its full path and a saved flag
 * that is only stored and returned. Each getter returns E_POINTER for a null out-pointer and
 * leaves it unwritten.
 */
#include "office/template.h"

namespace office {

com::HRESULT Template::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = this->name();
  return com::S_OK;
}

com::HRESULT Template::get_Path(std::string* path) {
  if (!path) return com::E_POINTER;
  *path = file_.parent_path().string();
  return com::S_OK;
}

com::HRESULT Template::get_FullName(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = file_.string();
  return com::S_OK;
}

com::HRESULT Template::get_Saved(com::VariantBool* saved) {
  if (!saved) return com::E_POINTER;
  *saved = com::to_variant_bool(saved_);
  return com::S_OK;
}

com::HRESULT Template::put_Saved(com::VariantBool saved) {
  saved_ = com::is_true(saved);
  return com::S_OK;
}

}  // namespace office
