// RegistrationBootstrap: makes a front end (zdx, the Python binding) work right after
// building or installing, without a registration step.
//
// An installation is a folder holding bin/ (programs), lib/ (the component libraries) and
// registry/ (the class registry of that installation); the build tree is laid out the same.
//
// Where the class registry lives: $QOR_REGISTRY when set; otherwise the installation's own
// registry/. The user's shared registry is left alone on purpose: every build tree (debug,
// release, sanitizer) would otherwise re-point it at its own libraries on each run, and a
// program of another build would then load a library it cannot load (a sanitizer build's,
// for one).
//
// What is registered: each sibling component library in lib/ that the registry does not
// name, or names at another path (a stale registration from a moved or other build), is
// registered through its own DllRegisterServer.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace launch {

struct SiblingLibrary {
  std::string_view file;  // the library's file name in the lib folder
  std::string_view prog_id;  // one class it serves: where the registry points for it
};

class RegistrationBootstrap {
 public:
  explicit RegistrationBootstrap(std::filesystem::path installation) : installation_(std::move(installation)) {}

  std::filesystem::path library_folder() const { return installation_ / "lib"; }
  std::filesystem::path own_registry() const { return installation_ / "registry"; }

  // Settles the registry of this process: the one $QOR_REGISTRY names, else own_registry().
  void choose_registry() const;
  // Registers the siblings that are built but not registered at their own path. Throws
  // Failure when the registry cannot be read or a library refuses.
  void register_siblings(std::span<const SiblingLibrary> libraries) const;

 private:
  bool registered_here(const SiblingLibrary& library, const std::filesystem::path& path) const;

  std::filesystem::path installation_;
};

}  // namespace launch
