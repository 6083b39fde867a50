/*
 * Opens, creates and reads files through POSIX calls and refuses anything that is not a regular
 * file. Failures come back through an int out-parameter holding either an errno value or the
 * kNotRegularFile marker, which open_regular_file_error turns into text.
 */
#include "com/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace com {

int open_regular_file(const std::filesystem::path& path, int flags, mode_t mode, int& error) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so the fstat check below can
  // reject it.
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

bool create_new_file(const std::filesystem::path& path, mode_t mode, int& error) {
  // O_EXCL with O_CREAT fails on any name that exists, a link included, before following it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    error = errno;
    return false;
  }
  ::close(fd);
  error = 0;
  return true;
}

std::string open_regular_file_error(int error) {
  return error == kNotRegularFile ? "it is not a regular file" : std::generic_category().message(error);
}

RegularFileRead read_regular_file(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                                  int& error) {
  const int fd = open_regular_file(path, O_RDONLY, 0, error);
  if (fd < 0) return RegularFileRead::cannot_open;
  // One byte more than allowed shows a file that is too large; reading stops there.
  bytes.assign(limit + 1, '\0');
  std::size_t got = 0;
  ssize_t n = 0;
  // The loop ends when the buffer is full, at end of file (n == 0), or on an error other than
  // EINTR, which is retried. With a limit of 10, an 11-byte file fills all 11 bytes and is
  // reported as too_large.
  while (got < bytes.size() &&
         ((n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) got += static_cast<std::size_t>(n);
  error = n < 0 ? errno : 0;
  ::close(fd);
  if (n < 0) {
    bytes.clear();
    return RegularFileRead::cannot_read;
  }
  if (got > limit) {
    bytes.clear();
    return RegularFileRead::too_large;
  }
  bytes.resize(got);
  return RegularFileRead::ok;
}

}  // namespace com
