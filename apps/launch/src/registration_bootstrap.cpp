/*
 * Settles which class registry this process uses, then registers each built component library that
 * the registry does not already point to at its own path. Paths on both sides go through
 * same_file_form, so two spellings of one file compare equal. Each registration failure becomes a
 * Failure naming the library.
 */
#include "launch/registration_bootstrap.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/module.h"
#include "com/process.h"
#include "com/registration.h"
#include "com/registry.h"
#include "launch/failure.h"

namespace launch {

namespace {

// Resolves symlinks and dot segments of the existing part. If that errors it falls back to lexical
// normalization, so comparing paths never throws.
std::filesystem::path same_file_form(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

}  // namespace

void RegistrationBootstrap::choose_registry() const {
  // A non-empty QOR_REGISTRY is kept as is; an empty one counts as unset.
  if (const char* set = std::getenv("QOR_REGISTRY"); set && *set) return;
  check(com::set_process_environment("QOR_REGISTRY", own_registry().string()));
}

// Gives false when the prog id is unknown or its class names another file, and throws when the
// registry cannot be read.
bool RegistrationBootstrap::registered_here(const SiblingLibrary& library, const std::filesystem::path& path) const {
  auto root = com::registry::read();
  if (!root) throw Failure::from_error_info(root.hr());
  auto clsid = com::clsid_from_prog_id(*root, library.prog_id);
  if (!clsid) return false;
  auto info = com::find_class(*root, *clsid);
  return info && same_file_form(info->library) == same_file_form(path);
}

void RegistrationBootstrap::register_siblings(std::span<const SiblingLibrary> libraries) const {
  for (const auto& library : libraries) {
    auto path = same_file_form(library_folder() / library.file);
    std::error_code ec;
    // A library that was not built is not ours to complain about here; creating its class
    // reports that it is not registered.
    if (!std::filesystem::exists(path, ec) || registered_here(library, path)) continue;
    // Cleared so that from_error_info describes only this load or registration.
    com::clear_error_info();
    auto module = com::Module::load(path);
    com::HRESULT hr = module ? module->register_server() : module.hr();
    if (com::failed(hr)) {
      auto failure = Failure::from_error_info(hr);
      failure.add_context(fmt::format("Cannot register the component library {}.", path));
      throw failure;
    }
  }
}

}  // namespace launch
