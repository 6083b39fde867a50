#include "imaging/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace imaging {
namespace {

void tell(std::string* why, const std::string& text) {
  if (why) *why = text;
}

std::string reason(const std::filesystem::path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::strerror(error));
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The file that writing to path replaces: a link is followed to its target, however many
// links deep. Nothing there yet is fine.
std::filesystem::path target_of(const std::filesystem::path& path) {
  std::error_code ec;
  const auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

// A new file beside target under a name no one else uses, with the mode a new file of the
// user gets (the umask applies), opened for writing; -1 with errno when none can be made.
int create_beside(const std::filesystem::path& target, std::string* temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary = fmt::format("{}.{}-{}.tmp", target.string(), ::getpid(), counter++);
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A folder we may keep scratch files in: a folder owned by us that nobody else may enter.
bool is_private_folder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

Code write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool durable,
                           std::string* why) {
  if (path.empty() || !path.has_filename()) {
    tell(why, fmt::format("\"{}\" names no file", path.string()));
    return Code::invalid_file_name;
  }
  const auto target = target_of(path);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    tell(why, fmt::format("{}: not a regular file", target.string()));
    return Code::cannot_open;
  }
  std::string temporary;
  const int fd = create_beside(target, &temporary);
  if (fd < 0) {
    tell(why, reason(target, errno));
    return Code::cannot_open;
  }
  bool ok = write_all(fd, bytes) && (!durable || ::fsync(fd) == 0);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    tell(why, reason(target, error));
    return Code::write_failed;
  }
  return Code::success;
}

Expected<std::filesystem::path> scratch_folder(std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temp = std::getenv("TMPDIR");
  std::filesystem::path folder;
  if (runtime && *runtime == '/') {
    folder = std::filesystem::path(runtime) / "qor";
  } else {
    folder = std::filesystem::path(temp && *temp == '/' ? temp : "/tmp") / fmt::format("qor-{}", ::geteuid());
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    tell(why, reason(folder, errno));
    return fail(Code::cannot_open);
  }
  // Someone else may have made the name first, as a folder or as a link to one of theirs.
  struct stat link {};
  struct stat info {};
  if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &info) != 0) {
    tell(why, reason(folder, errno));
    return fail(Code::cannot_open);
  }
  if ((S_ISLNK(link.st_mode) && link.st_uid != ::geteuid()) || !is_private_folder(info)) {
    tell(why, fmt::format("{}: not a private folder of this user", folder.string()));
    return fail(Code::cannot_open);
  }
  return folder;
}

}  // namespace imaging
