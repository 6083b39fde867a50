#include "com/process.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

Result<std::filesystem::path> executable_folder() {
  std::error_code ec;
  // The link names the file even when the program was started through another link.
  auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return Result<std::filesystem::path>::fail(
        report_error(E_FAIL, fmt::format("Cannot find the folder of this program: {}", ec.message()), "process"));
  return file.parent_path();
}

HRESULT set_process_environment(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos)
    return report_error(E_INVALIDARG, fmt::format("\"{}\" cannot name an environment variable", name), "process");
  if (::setenv(name.c_str(), value.c_str(), 1) != 0)
    return report_error(E_OUTOFMEMORY, fmt::format("Cannot set {}: {}", name, std::generic_category().message(errno)),
                        "process");
  return S_OK;
}

}  // namespace com
