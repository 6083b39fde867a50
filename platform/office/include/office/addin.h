// One add-in of a host's list: its file, whether it is installed, and what an installed
// one brings: the command bar its add-in file defines and, for the word processor, the
// template it is loaded as.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addin_file.h"
#include "office/command_bar.h"
#include "office/template.h"

namespace office {

class AddIns;

struct IAddIn : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{DC806848-7A25-42B2-B2AD-5D004ED921A1}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_Path(std::string* path) = 0;  // 8
  virtual com::HRESULT get_FileName(std::string* name) = 0;  // 9
  virtual com::HRESULT get_FullName(std::string* name) = 0;  // 10
  virtual com::HRESULT get_Installed(com::VariantBool* installed) = 0;  // 11
  virtual com::HRESULT put_Installed(com::VariantBool installed) = 0;  // 12
};

inline constexpr auto kAddInTable = com::dispatch_table<IAddIn>(
    com::property<&IAddIn::get_Name>("Name", com::DISPID_VALUE), com::property<&IAddIn::get_Path>("Path", 1),
    com::property<&IAddIn::get_FileName>("FileName", 2), com::property<&IAddIn::get_FullName>("FullName", 3),
    com::property<&IAddIn::get_Installed, &IAddIn::put_Installed>("Installed", 4));

class AddIn : public com::DispatchObject<kAddInTable> {
 public:
  // list is the collection that keeps the user's list; it outlives its members' use.
  AddIn(AddIns* list, std::filesystem::path file) : list_(list), file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }
  bool installed() const { return installed_; }
  // The add-in file's content, once it has been read for installing.
  const std::optional<AddinFile>& definition() const { return definition_; }
  // The command bar of an installed add-in whose file could be read; null otherwise.
  const com::Ptr<CommandBar>& command_bar() const { return bar_; }
  const com::Ptr<Template>& as_template() const { return template_; }

  // Reads the add-in file and installs what it defines; a file that cannot be read or is no
  // add-in of the host leaves it uninstalled with the failure reported. Changes no list.
  [[nodiscard]] com::HRESULT install(HostKind host);
  void uninstall();
  // Installed in the user's list although its file cannot be read now: no command bar.
  void mark_installed_without_file() { installed_ = true; }

  // Name is the file name, Path its folder, FileName and FullName the whole path.
  com::HRESULT get_Name(std::string* name) override;
  com::HRESULT get_Path(std::string* path) override;
  com::HRESULT get_FileName(std::string* name) override;
  com::HRESULT get_FullName(std::string* name) override;
  com::HRESULT get_Installed(com::VariantBool* installed) override;
  // Installs or uninstalls and writes the user's list; a failure changes neither.
  com::HRESULT put_Installed(com::VariantBool installed) override;

 private:
  AddIns* list_;
  std::filesystem::path file_;
  bool installed_ = false;
  std::optional<AddinFile> definition_;
  com::Ptr<CommandBar> bar_;
  com::Ptr<Template> template_;
};

}  // namespace office
