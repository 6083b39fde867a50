// RegistrationBootstrap: makes zdx work right after building, without a registration step.
//
// Where the class registry lives: $QOR_REGISTRY when set; otherwise a registry of zdx's
// own in the "registry" folder beside its bin/ and lib/ folders. The user's shared registry
// is left alone on purpose: every build tree (debug, release, sanitizer) would otherwise
// re-point it at its own libraries on each run, and a program of another build would then
// load a library it cannot load (a sanitizer build's, for one).
//
// What is registered: each sibling component library in ../lib that the registry does not
// name, or names at another path (a stale registration from a moved or other build), is
// registered through its own DllRegisterServer.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace zdx {

struct SiblingLibrary {
  std::string_view file;     // the library's file name in the lib folder
  std::string_view prog_id;  // one class it serves: where the registry points for it
};

class RegistrationBootstrap {
 public:
  explicit RegistrationBootstrap(std::filesystem::path program_folder) : program_folder_(std::move(program_folder)) {}

  std::filesystem::path library_folder() const { return program_folder_.parent_path() / "lib"; }
  std::filesystem::path own_registry() const { return program_folder_.parent_path() / "registry"; }

  // Settles the registry of this process: the one $QOR_REGISTRY names, else own_registry().
  void choose_registry() const;
  // Registers the siblings that are built but not registered at their own path. Throws
  // Failure when the registry cannot be read or a library refuses.
  void register_siblings(std::span<const SiblingLibrary> libraries) const;

 private:
  bool registered_here(const SiblingLibrary& library, const std::filesystem::path& path) const;

  std::filesystem::path program_folder_;
};

}  // namespace zdx
