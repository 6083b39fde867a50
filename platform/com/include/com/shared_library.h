// A shared library opened by name and searched for symbols by name, for components that
// bind an outside library at run time (the GPIB bus library). Unlike Module, the library
// is closed again when the last SharedLibrary for it goes: nothing of it escapes its owner.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "com/result.h"

namespace com {

// The absolute path of the loaded library (or program) that holds address, for a library
// that looks for its own installation folder. E_FAIL, described, when the loader cannot say.
Result<std::filesystem::path> library_path_of(const void* address);

class SharedLibrary {
 public:
  // Opens a library by path or by the name the dynamic loader searches for. On failure
  // CO_E_DLLNOTFOUND, with the loader's reason in *reason when given.
  static Result<SharedLibrary> open(const std::string& name, std::string* reason = nullptr);

  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The address of a function or variable the library exports, or null.
  void* symbol(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace com
