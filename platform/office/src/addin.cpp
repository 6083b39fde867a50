/*
 * Turns one add-in file into an add-in that can be installed and uninstalled, and exposes its
 * name, path and installed state. install checks the file against the host, builds the command bar
 * from its buttons and, for the word processor, a template that records the controls' changes;
 * uninstall drops both. put_Installed switches between these two steps through the owning list,
 * rewrites the list, and switches back when the write fails.
 */
#include "office/addin.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "office/addins.h"

namespace office {

com::HRESULT AddIn::install(HostKind host) {
  auto definition = read_addin_file(file_);
  if (!definition) return definition.hr();
  // A file of the other host is refused before any member is assigned, so a failed install leaves
  // bar_, template_ and definition_ as they were.
  if (definition->host != host)
    return com::report_error(com::E_INVALIDARG,
                             fmt::format("{} is an add-in of the {}, not of the {}", file_,
                                         host_kind_name(definition->host), host_kind_name(host)),
                             "office");
  bar_ = com::make<CommandBar>(definition->command_bar, definition->buttons);
  if (host == HostKind::word_processor) {
    template_ = com::make<Template>(file_);
    // Controls are counted from 1, as at() expects; a bar of three buttons visits positions 1, 2
    // and 3.
    for (std::int32_t p = 1; p <= bar_->controls()->count(); ++p) bar_->controls()->at(p)->keep_changes_in(template_);
  }
  definition_ = std::move(*definition);
  installed_ = true;
  return com::S_OK;
}

void AddIn::uninstall() {
  installed_ = false;
  bar_.reset();
  template_.reset();
}

com::HRESULT AddIn::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = file_.filename().string();
  return com::S_OK;
}

com::HRESULT AddIn::get_Path(std::string* path) {
  if (!path) return com::E_POINTER;
  *path = file_.parent_path().string();
  return com::S_OK;
}

com::HRESULT AddIn::get_FileName(std::string* name) { return get_FullName(name); }

com::HRESULT AddIn::get_FullName(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = file_.string();
  return com::S_OK;
}

com::HRESULT AddIn::get_Installed(com::VariantBool* installed) {
  if (!installed) return com::E_POINTER;
  *installed = com::to_variant_bool(installed_);
  return com::S_OK;
}

com::HRESULT AddIn::put_Installed(com::VariantBool installed) {
  bool want = com::is_true(installed);
  // Asking for the state the add-in already has returns at once, without checking or rewriting the
  // list file.
  if (want == installed_) return com::S_OK;
  if (auto error = list_->list_error()) return *error;
  if (want) {
    if (com::HRESULT hr = install(list_->host()); com::failed(hr)) return hr;
  } else {
    uninstall();
  }
  if (com::HRESULT hr = list_->save_list(); com::failed(hr)) {
    // The list still says what it said: so does the add-in.
    if (want) uninstall();
    else (void)install(list_->host());
    return hr;
  }
  return com::S_OK;
}

}  // namespace office
