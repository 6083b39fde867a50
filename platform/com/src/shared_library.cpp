/*
 * Wraps dynamic loading. library_path_of finds the file of the loaded object that contains an
 * address, made absolute and normalized. SharedLibrary owns one dlopen handle and closes it on
 * destruction or reassignment; a moved-from object holds null and closes nothing.
 */
#include "com/shared_library.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

Result<std::filesystem::path> library_path_of(const void* address) {
  using R = Result<std::filesystem::path>;
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return R::fail(report_error(E_FAIL, "Cannot find the path of the library that holds this code."));
  std::error_code ec;
  auto path = std::filesystem::absolute(info.dli_fname, ec);
  if (ec)
    return R::fail(report_error(E_FAIL, fmt::format("Cannot make {} absolute: {}", info.dli_fname, ec.message())));
  return path.lexically_normal();
}

Result<SharedLibrary> SharedLibrary::open(const std::string& name, std::string* reason) {
  // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here rather than at a
  // later call. RTLD_LOCAL keeps this library's symbols from resolving references in libraries
  // loaded later.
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
