/*
 * Gives tree objects an error object keyed by ProgID, a bounded "class::member" context text, and
 * entry points that install resources, a help file and an owner.
 */
#include "server/treeobject47310.h"

#include <fmt/core.h>

namespace server {

TreeSupport47310::TreeSupport47310(std::string_view class_name, std::string_view prog_id)
    : error_(std::string(prog_id)), class_name_(class_name) {
  // Each error object starts with the default help file; DoInstallHelpfile can replace it later.
  error_.PutHelpFile(std::string(kHelpFile));
}

// format_to_n stops at the buffer's end, so size_ counts only the characters actually written.
TreeSupport47310::ContextText::ContextText(std::string_view class_name, std::string_view member) noexcept
    : size_(static_cast<std::size_t>(fmt::format_to_n(text_.data(), text_.size(), "{}::{}", class_name, member).out -
                                     text_.data())) {}

// hr is set before the throw, so the code is already recorded when the exception unwinds the
// caller.
void TreeSupport47310::FailHere(ResultVar& hr, com::HRESULT code) {
  com::clear_error_info();
  hr = code;
  throw HResultError(code);
}

com::HRESULT TreeSupport47310::DoInstallResources(com::IUnknown* resources) noexcept {
  return entry(error_, Context("InstallResources"), Kind::method,
               [&](ResultVar& hr) { hr.keep([&] { proxy_.PutResources(resources); }); });
}

com::HRESULT TreeSupport47310::DoInstallHelpfile(const std::optional<std::string>& name) noexcept {
  return entry(error_, Context("InstallHelpfile"), Kind::method, [&](ResultVar&) { error_.PutHelpFile(name); });
}

com::HRESULT TreeSupport47310::DoSetOwner(com::IUnknown* owner) noexcept {
  // The owner is stored without going through entry, so this call always returns S_OK.
  owner_ = owner;
  return com::S_OK;
}

}  // namespace server
