/*
 * Exposes an open document to scripts: its name and path, saving, closing and activation through
 * the owning documents collection, and its pictures through a shapes object. The file's state
 * lives in file_, which the getters, Save, SaveAs and Close consult. owner_ ties the document to
 * its collection and to the running application.
 */
#include "office/document.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "office/documents.h"

namespace office {
namespace {

com::HRESULT fail(com::HRESULT hr, std::string description) {
  return com::report_error(hr, std::move(description), "office");
}

// An optional size argument: absent when missing, empty or Null.
com::Result<std::optional<double>> optional_points(const com::Variant& argument, std::string_view what) {
  const com::Variant& value = argument.deref();
  // Missing, Empty and Null all leave that size unset; any other value must convert to a double.
  if (value.is_missing() || value.is_empty() || value.is_null()) return std::optional<double>();
  auto points = value.to_r8();
  if (!points)
    return com::Result<std::optional<double>>::fail(
        fail(points.hr(), fmt::format("the picture's {} is no number", what)));
  return std::optional<double>(*points);
}

}  // namespace

// Without a file path the stored name_ is shown; otherwise the file's name without its folder.
std::string Document::name() const { return file_.path().empty() ? name_ : file_.path().filename().string(); }

com::HRESULT Document::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = this->name();
  return com::S_OK;
}

com::HRESULT Document::get_FullName(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = file_.path().empty() ? name_ : file_.path().string();
  return com::S_OK;
}

com::HRESULT Document::get_Path(std::string* path) {
  if (!path) return com::E_POINTER;
  *path = file_.path().parent_path().string();
  return com::S_OK;
}

com::HRESULT Document::get_Shapes(IShapes** shapes) {
  if (!shapes) return com::E_POINTER;
  *shapes = com::make<DocumentShapes>(com::Ptr<Document>(this)).detach();
  return com::S_OK;
}

com::HRESULT Document::get_Saved(com::VariantBool* saved) {
  if (!saved) return com::E_POINTER;
  *saved = com::to_variant_bool(file_.saved());
  return com::S_OK;
}

com::HRESULT Document::Save() { return file_.save(); }

com::HRESULT Document::SaveAs(const std::string& file) { return file_.save_as(file); }

com::HRESULT Document::Close(std::optional<com::VariantBool> save_changes) {
  // With no SaveChanges, unsaved changes refuse the close. false drops them; true saves first, and
  // a failed save returns before the document leaves its owner.
  if (!save_changes && !file_.saved())
    return fail(com::E_FAIL, fmt::format("{} has unsaved changes: Close takes SaveChanges true to save them or false "
                                         "to drop them",
                                         name()));
  if (save_changes && com::is_true(*save_changes) && !file_.saved())
    if (com::HRESULT hr = file_.save(); com::failed(hr)) return hr;
  if (owner_) owner_->remove(this);
  return com::S_OK;
}

com::HRESULT Document::Activate() {
  if (!owner_) return fail(com::E_FAIL, fmt::format("{} is closed", name()));
  owner_->activate(this);
  return com::S_OK;
}

com::HRESULT Document::get_Application(com::IDispatch** application) {
  if (!application) return com::E_POINTER;
  *application = nullptr;
  // A document without an owner, or an owner without an application, gets E_FAIL rather than a
  // null result.
  com::IDispatch* app = owner_ ? owner_->application() : nullptr;
  if (!app) return fail(com::E_FAIL, fmt::format("{} belongs to no running application", name()));
  app->AddRef();
  *application = app;
  return com::S_OK;
}

com::HRESULT Document::GetControlProperties(std::optional<com::PropertyBag>* bag) {
  if (!bag) return com::E_POINTER;
  *bag = file_.control_properties();
  return com::S_OK;
}

com::HRESULT Document::SetControlProperties(const com::PropertyBag& bag) {
  file_.set_control_properties(bag);
  return com::S_OK;
}

com::HRESULT DocumentShapes::AddPicture(const std::string& file, const com::Variant&, const com::Variant&,
                                        const com::Variant&, const com::Variant&, const com::Variant& width,
                                        const com::Variant& height, const com::Variant&, IShape** shape) {
  if (!shape) return com::E_POINTER;
  *shape = nullptr;
  // Both sizes are checked before the picture is added, so a bad height adds nothing; the unnamed
  // arguments are ignored.
  auto w = optional_points(width, "width");
  if (!w) return w.hr();
  auto h = optional_points(height, "height");
  if (!h) return h.hr();
  auto placed = document_->file().add_picture(file, *w, *h);
  if (!placed) return placed.hr();
  *shape = com::make<Shape>(std::move(*placed)).detach();
  return com::S_OK;
}

com::HRESULT DocumentShapes::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(document_->file().picture_count());
  return com::S_OK;
}

}  // namespace office
