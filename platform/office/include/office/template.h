// A template of the word processor: the user's Normal template, or an installed add-in
// template. Saved tells the host whether leaving it would ask to save its changes; the
// toolbar marks the add-in template saved after switching its buttons.
#pragma once

#include <filesystem>
#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/variant.h"

namespace office {

struct ITemplate : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{A101C2FF-5D62-4B9A-8098-2AEDE528DA29}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_Path(std::string* path) = 0;  // 8
  virtual com::HRESULT get_FullName(std::string* name) = 0;  // 9
  virtual com::HRESULT get_Saved(com::VariantBool* saved) = 0;  // 10
  virtual com::HRESULT put_Saved(com::VariantBool saved) = 0;  // 11
};

inline constexpr auto kTemplateTable = com::dispatch_table<ITemplate>(
    com::property<&ITemplate::get_Name>("Name", com::DISPID_VALUE), com::property<&ITemplate::get_Path>("Path", 1),
    com::property<&ITemplate::get_FullName>("FullName", 2),
    com::property<&ITemplate::get_Saved, &ITemplate::put_Saved>("Saved", 3));

class Template : public com::DispatchObject<kTemplateTable> {
 public:
  explicit Template(std::filesystem::path file) : file_(std::move(file)) {}

  std::string name() const { return file_.filename().string(); }
  bool saved() const { return saved_; }
  // A change the user could be asked to save.
  void mark_changed() { saved_ = false; }

  com::HRESULT get_Name(std::string* name) override;
  com::HRESULT get_Path(std::string* path) override;
  com::HRESULT get_FullName(std::string* name) override;
  com::HRESULT get_Saved(com::VariantBool* saved) override;
  com::HRESULT put_Saved(com::VariantBool saved) override;

 private:
  std::filesystem::path file_;
  bool saved_ = true;
};

}  // namespace office
