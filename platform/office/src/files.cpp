#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/regular_file.h"

namespace office {
namespace {

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

}  // namespace

std::string create_temporary_beside(const std::filesystem::path& path) {
  std::string temp = (folder_of(path) / fmt::format(".{}.XXXXXX", path.filename().string())).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    (void)fail(fmt::format("cannot create a temporary file in {}: {}", folder_of(path), std::strerror(errno)));
    return {};
  }
  ::close(fd);
  return temp;
}

com::HRESULT commit_temporary(const std::string& temporary, const std::filesystem::path& path) {
  struct stat old {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  bool flushed = fd >= 0 && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (flushed && ::rename(temporary.c_str(), path.c_str()) != 0) {
    flushed = false;
    err = errno;
  }
  if (!flushed) {
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot save {}: {}", path, std::strerror(err)));
  }
  int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);  // makes the rename durable; the data is already on disk
    ::close(dir);
  }
  return com::S_OK;
}

com::HRESULT write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp = create_temporary_beside(path);
  if (temp.empty()) return com::E_FAIL;
  int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool written = fd >= 0;
  while (written && !bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  int err = errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    return fail(fmt::format("cannot save {}: {}", path, std::strerror(err)));
  }
  return commit_temporary(temp, path);
}

com::Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit, std::string_view what) {
  using R = com::Result<std::string>;
  std::string bytes;
  int err = 0;
  switch (com::read_regular_file(path, limit, bytes, err)) {
    case com::RegularFileRead::ok:
      return bytes;
    case com::RegularFileRead::cannot_open:
      return R::fail(fail(err == com::kNotRegularFile
                              ? fmt::format("the {} {} is not a regular file", what, path)
                              : fmt::format("cannot open the {} {}: {}", what, path, com::open_regular_file_error(err))));
    case com::RegularFileRead::cannot_read:
      return R::fail(fail(fmt::format("cannot read the {} {}: {}", what, path, std::strerror(err))));
    case com::RegularFileRead::too_large:
      break;
  }
  return R::fail(fail(fmt::format("the {} {} is larger than {} bytes", what, path, limit)));
}

}  // namespace office
