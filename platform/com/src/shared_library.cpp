#include "com/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace com {

Result<SharedLibrary> SharedLibrary::open(const std::string& name, std::string* reason) {
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (reason) {
      const char* why = ::dlerror();
      *reason = why ? why : "cannot be loaded";
    }
    return Result<SharedLibrary>::fail(CO_E_DLLNOTFOUND);
  }
  return SharedLibrary(handle);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace com
