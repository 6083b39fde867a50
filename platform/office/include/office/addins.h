// The add-ins of one host kind for this user, kept in a list file under
// $XDG_CONFIG_HOME/qor/office/ (else ~/.config/qor/office/), written atomically whenever an
// add-in is added, installed or uninstalled. Installed add-ins bring their command bars
// (CommandBars) and, in the word processor, their templates (Templates).
//
// The list file is text: the line "qor-office-addins 1", then one line per add-in,
// "installed PATH" or "listed PATH", in the order they were added. A list that cannot be
// read is reported and never overwritten: the collection then refuses every change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addin.h"
#include "office/addin_file.h"

namespace office {

inline constexpr std::size_t kMaxListedAddins = 256;

struct IAddIns : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{FE91D14C-042D-4197-A071-7B8D4BE73860}");
  using base = com::IDispatch;

  // The second argument is Install for the word processor (installed unless it is false)
  // and CopyFile for the spreadsheet (the file stays where it is; installing is apart).
  virtual com::HRESULT Add(const std::string& file, std::optional<com::VariantBool> second, IAddIn** added) = 0;  // 7
  virtual com::HRESULT get_Item(const com::Variant& index, IAddIn** addin) = 0;  // 8
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 9
};

inline constexpr auto kAddInsTable = com::dispatch_table<IAddIns>(
    com::method<&IAddIns::Add>("Add", 1), com::property<&IAddIns::get_Item>("Item", com::DISPID_VALUE),
    com::property<&IAddIns::get_Count>("Count", 2));

class AddIns : public com::DispatchObject<kAddInsTable> {
 public:
  // The user's list of the host kind, read at once; installed add-ins are loaded (one whose
  // file is gone or bad stays listed as installed, without a command bar).
  static com::Ptr<AddIns> for_user(HostKind host);
  // The list kept in list_file (created on the first change).
  AddIns(HostKind host, std::filesystem::path list_file);

  HostKind host() const { return host_; }
  const std::vector<com::Ptr<AddIn>>& items() const { return items_; }
  // Why the list could not be read, when it could not; changes are then refused.
  std::optional<com::HRESULT> list_error() const { return list_error_; }
  const std::filesystem::path& list_file() const { return list_file_; }

  // The list file for the host kind from the environment; empty without XDG_CONFIG_HOME and HOME.
  static std::filesystem::path user_list_file(HostKind host);

  // Adds (or finds) the add-in file at path, which must be an add-in of this host; installs
  // it when install is set. The list is written; on any failure nothing changes.
  com::Result<com::Ptr<AddIn>> add(const std::filesystem::path& file, bool install);
  // Writes the list as it is now.
  [[nodiscard]] com::HRESULT save_list() const;

  com::HRESULT Add(const std::string& file, std::optional<com::VariantBool> second, IAddIn** added) override;
  // A 1-based position or a name (the file name, compared without regard to case).
  com::HRESULT get_Item(const com::Variant& index, IAddIn** addin) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  void load();

  HostKind host_;
  std::filesystem::path list_file_;
  std::vector<com::Ptr<AddIn>> items_;
  std::optional<com::HRESULT> list_error_;
};

}  // namespace office
