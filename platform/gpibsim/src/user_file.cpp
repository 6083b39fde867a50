#include "user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace gpibsim {
namespace {

std::string_view kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

UserFile open_regular(const std::string& path, int flags, mode_t mode) {
  UserFile file;
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer, and for writing would
  // wait for a reader; with it, open returns at once and the check below refuses it.
  file.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  struct stat info {};
  if (file.fd < 0) {
    // A FIFO without a reader refuses a writer with ENXIO, a folder a writer with EISDIR:
    // name what the path is rather than the code.
    const int error = errno;
    if (error == ELOOP && (flags & O_NOFOLLOW))
      file.error = "it is a symbolic link";
    else if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      file.error = fmt::format("it is {}, not a regular file", kind_of(info.st_mode));
    else
      file.error = std::strerror(error);
    return file;
  }
  if (::fstat(file.fd, &info) != 0)
    file.error = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    file.error = fmt::format("it is {}, not a regular file", kind_of(info.st_mode));
  if (!file.error.empty()) {
    ::close(file.fd);
    file.fd = -1;
  }
  return file;
}

}  // namespace

UserFile open_for_appending(const std::string& path) {
  return open_regular(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0666);
}

std::string read_user_file(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  UserFile file = open_regular(path, O_RDONLY, 0);
  if (file.fd < 0) return file.error;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      file.error = std::strerror(errno);
    else if (text.size() + static_cast<std::size_t>(got) > limit)
      file.error = fmt::format("it is larger than {} bytes", limit);
    if (got <= 0 || !file.error.empty()) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(file.fd);
  return file.error;
}

}  // namespace gpibsim
