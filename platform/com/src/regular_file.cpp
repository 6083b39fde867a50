#include "com/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace com {

int open_regular_file(const std::filesystem::path& path, int flags, mode_t mode, int& error) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = kNotRegularFile;
    return -1;
  }
  return fd;
}

std::string open_regular_file_error(int error) {
  return error == kNotRegularFile ? "it is not a regular file" : std::generic_category().message(error);
}

}  // namespace com
