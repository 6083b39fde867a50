#include "com/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <fmt/format.h>

#include "com/regular_file.h"

namespace com {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The file that writing to path replaces: links are followed, however many deep, also one
// that names no file yet. An empty path on failure, with the errno value in error.
fs::path follow_links(fs::path path, int& error) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return {};
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return {};
}

// The temporary's name: hidden, beside the target, unique in this process, and short enough
// for the system even when the target's own name is near the limit.
std::string temporary_name(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const std::string base = target.filename().string().substr(0, 200);
  const std::string name = fmt::format(".{}.{}-{}.tmp", base, ::getpid(), counter++);
  return target.has_parent_path() ? (target.parent_path() / name).string() : name;
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

FileWrite FileReplacement::begin(const fs::path& path, int& error) {
  discard();
  if (path.empty() || !path.has_filename()) {
    error = EINVAL;
    return FileWrite::no_file_name;
  }
  target_ = follow_links(path, error);
  if (target_.empty()) return FileWrite::cannot_create;
  struct stat old {};
  const bool replaces = ::stat(target_.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode)) {
    error = kNotRegularFile;  // never opened: a FIFO would block, a folder or device is no file to replace
    return FileWrite::cannot_create;
  }
  // Created with no more permission than the final mode, so nobody can open it in between
  // whom the finished file would not let in.
  const mode_t mode = replaces ? old.st_mode & 0777 : 0666;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporary_name(target_);
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error = errno;
    temporary_.clear();
    return FileWrite::cannot_create;
  }
  if (!replaces) return FileWrite::ok;
  // The old owner and group where the system allows it (each on its own: an ordinary user
  // may keep the group without being able to keep the owner), then the mode, which a change
  // of owner may have stripped of its set-id bits and the umask of its other bits.
  struct stat made {};
  if (::fstat(fd_, &made) == 0) {
    if (made.st_uid != old.st_uid && ::fchown(fd_, old.st_uid, static_cast<gid_t>(-1)) != 0) {}
    if (made.st_gid != old.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {}
  }
  if (::fchmod(fd_, mode) != 0) {
    error = errno;
    discard();
    return FileWrite::cannot_create;
  }
  return FileWrite::ok;
}

bool FileReplacement::write(std::span<const std::uint8_t> bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

FileWrite FileReplacement::commit(Flush flush, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return FileWrite::cannot_write;
  }
  bool ok = flush == Flush::none || ::fsync(fd_) == 0;
  if (!ok) error = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd_ = -1;
  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    discard();
    return FileWrite::cannot_write;
  }
  temporary_.clear();
  if (flush == Flush::to_disk) {
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      (void)::fsync(dir);  // makes the rename last; the data is on the disk already
      ::close(dir);
    }
  }
  return FileWrite::ok;
}

FileWrite write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush, int& error) {
  FileReplacement replacement;
  if (const FileWrite begun = replacement.begin(path, error); begun != FileWrite::ok) return begun;
  if (!replacement.write(bytes, error)) return FileWrite::cannot_write;
  return replacement.commit(flush, error);
}

}  // namespace com
