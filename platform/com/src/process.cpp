#include "com/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

namespace {

// True when fd was closed; it is then open on /dev/null (or, if even that fails, still
// closed: nothing better can be done, and the caller counts its output as lost).
bool fill_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  // The lowest free descriptor is fd itself, since the ones below it are open by now.
  const int opened = ::open("/dev/null", O_RDWR);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
  return true;
}

}  // namespace

Result<std::filesystem::path> executable_folder() {
  std::error_code ec;
  // The link names the file even when the program was started through another link.
  auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return Result<std::filesystem::path>::fail(
        report_error(E_FAIL, fmt::format("Cannot find the folder of this program: {}", ec.message()), "process"));
  return file.parent_path();
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::filesystem::path temp_folder() {
  const char* temp = std::getenv("TMPDIR");
  return temp && *temp == '/' ? temp : "/tmp";
}

HRESULT set_process_environment(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos)
    return report_error(E_INVALIDARG, fmt::format("\"{}\" cannot name an environment variable", name), "process");
  if (::setenv(name.c_str(), value.c_str(), 1) != 0)
    return report_error(E_OUTOFMEMORY, fmt::format("Cannot set {}: {}", name, std::generic_category().message(errno)),
                        "process");
  return S_OK;
}

ClosedStandardDescriptors reserve_standard_descriptors() {
  ClosedStandardDescriptors closed;
  closed.in = fill_if_closed(STDIN_FILENO);
  closed.out = fill_if_closed(STDOUT_FILENO);
  closed.err = fill_if_closed(STDERR_FILENO);
  return closed;
}

}  // namespace com
