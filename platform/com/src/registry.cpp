#include "com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>
#include <nlohmann/json.hpp>

#include "com/errorinfo.h"
#include "com/regular_file.h"

namespace com::registry {

namespace {

using nlohmann::json;

constexpr std::string_view kFileName = "classes.json";
constexpr std::string_view kLockName = "classes.lock";
constexpr std::string_view kFormat = "qor-registry-1";
constexpr std::string_view kSource = "registry";
// Deeper than any registration goes (the deepest is a few levels); it keeps a hostile file
// from exhausting the stack of the reader.
constexpr int kMaxDepth = 512;
// Symbolic links followed from the registry file to the file it stands for, as the kernel's
// own limit for one path.
constexpr int kMaxLinks = 40;

HRESULT fail(HRESULT hr, std::string description) {
  return report_error(hr, std::move(description), std::string(kSource));
}

std::string errno_text(int err) { return std::generic_category().message(err); }

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// XDG says relative values of XDG_DATA_HOME are invalid and must be ignored.
std::filesystem::path default_folder() {
  if (const char* xdg = env("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "qor";
  if (const char* home = env("HOME")) return std::filesystem::path(home) / ".local/share/qor";
  return {};
}

bool no_write_access(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Holds an flock on the registry's lock file. The lock file is never replaced, unlike the
// registry file itself, so every process locks the same inode. flock needs no write access:
// readers open the file read-only, so that a registry the user may read but not change (a
// system-wide installation) stays usable.
class FileLock {
 public:
  static Result<FileLock> acquire(const std::filesystem::path& path, bool exclusive) {
    int err = 0;
    int fd = open_regular_file(path, exclusive ? O_RDWR | O_CREAT : O_RDONLY, 0644, err);
    if (fd < 0 && !exclusive && err == ENOENT) fd = open_regular_file(path, O_RDONLY | O_CREAT, 0644, err);
    // A reader that may not make the lock file goes without it: writers replace the registry
    // by a rename, so a reader sees the old or the new file whole, lock or no lock.
    if (fd < 0 && !exclusive && no_write_access(err)) return FileLock(-1);
    if (fd < 0)
      return Result<FileLock>::fail(fail(exclusive ? REGDB_E_WRITEREGDB : REGDB_E_READREGDB,
                                         fmt::format("Cannot open the registry lock file {}: {}", path, open_regular_file_error(err))));
    int rc;
    do rc = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      err = errno;
      ::close(fd);
      return Result<FileLock>::fail(fail(REGDB_E_READREGDB, fmt::format("Cannot lock {}: {}", path, errno_text(err))));
    }
    return FileLock(fd);
  }
  FileLock(FileLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

Result<FileLock> lock(bool exclusive) {
  auto dir = folder();
  if (!dir) return Result<FileLock>::fail(dir.hr());
  return FileLock::acquire(*dir / kLockName, exclusive);
}

// ---- JSON <-> Key ----

// A structural fault found while converting, with its JSON pointer.
struct FormatError {
  std::string pointer;
  std::string what;
};

// RFC 6901 escaping of one reference token.
std::string pointer_token(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

std::string child_pointer(const std::string& parent, std::string_view part, const std::string& name) {
  return fmt::format("{}/{}/{}", parent, part, pointer_token(name));
}

Value value_from_json(const json& j, const std::string& pointer) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_number_unsigned() && j.get<std::uint64_t>() <= UINT32_MAX) return static_cast<std::uint32_t>(j.get<std::uint64_t>());
  throw FormatError{pointer, "a value must be a text or an integer from 0 to 4294967295"};
}

json value_to_json(const Value& v) {
  return std::visit([](const auto& x) { return json(x); }, v);
}

std::string too_deep() { return fmt::format("keys nested deeper than {} levels", kMaxDepth); }

void key_from_json(const json& j, Key& key, const std::string& pointer, int depth) {
  if (depth > kMaxDepth) throw FormatError{pointer, too_deep()};
  if (!j.is_object()) throw FormatError{pointer, "a key must be an object"};
  for (const auto& [part, items] : j.items()) {
    if (part != "values" && part != "keys") throw FormatError{pointer + "/" + part, "unknown member"};
    if (!items.is_object()) throw FormatError{pointer + "/" + part, "must be an object"};
  }
  if (auto values = j.find("values"); values != j.end()) {
    for (const auto& [name, v] : values->items()) {
      auto where = child_pointer(pointer, "values", name);
      if (key.get(name)) throw FormatError{where, "duplicate value name"};
      key.set(name, value_from_json(v, where));
    }
  }
  if (auto keys = j.find("keys"); keys != j.end()) {
    for (const auto& [name, sub] : keys->items()) {
      auto where = child_pointer(pointer, "keys", name);
      if (name.empty() || name.find('\\') != std::string::npos) throw FormatError{where, "invalid key name"};
      if (key.open(name)) throw FormatError{where, "duplicate key name"};
      key_from_json(sub, key.create(name), where, depth + 1);
    }
  }
}

// The writer keeps to the reader's bound: a file the reader would refuse is never written.
json key_to_json(const Key& key, int depth) {
  if (depth > kMaxDepth) throw FormatError{"", too_deep()};
  json j = json::object();
  if (!key.values().empty()) {
    auto& values = j["values"] = json::object();
    for (const auto& [name, v] : key.values()) values[name] = value_to_json(v);
  }
  if (!key.subkeys().empty()) {
    auto& keys = j["keys"] = json::object();
    for (const auto& sub : key.subkeys()) keys[sub.name()] = key_to_json(sub, depth + 1);
  }
  return j;
}

Key parse(const std::string& text) {
  auto doc = json::parse(text);
  if (!doc.is_object()) throw FormatError{"", "the document must be an object"};
  auto format = doc.find("format");
  if (format == doc.end() || *format != kFormat) throw FormatError{"/format", fmt::format("expected \"{}\"", kFormat)};
  Key root;
  if (auto r = doc.find("root"); r != doc.end()) key_from_json(*r, root, "/root", 0);
  return root;
}

// ---- files ----

Result<std::string> read_bytes(const std::filesystem::path& path, bool& missing) {
  missing = false;
  int err = 0;
  int fd = open_regular_file(path, O_RDONLY, 0644, err);
  if (fd < 0 && err == ENOENT) {
    missing = true;
    return std::string();
  }
  if (fd < 0) return Result<std::string>::fail(fail(REGDB_E_READREGDB, fmt::format("Cannot open the class registry {}: {}", path, open_regular_file_error(err))));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    auto n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return Result<std::string>::fail(fail(REGDB_E_READREGDB, fmt::format("Cannot read the class registry {}: {}", path, errno_text(err))));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// A JSON pointer as a message shows it: a hostile file can make it as long as the file.
std::string shown_pointer(const std::string& pointer) {
  constexpr std::size_t kShown = 160;
  if (pointer.empty()) return "/";
  if (pointer.size() <= kShown) return pointer;
  return pointer.substr(0, kShown) + "...";
}

Result<Key> load(const std::filesystem::path& path) {
  bool missing = false;
  auto bytes = read_bytes(path, missing);
  if (!bytes) return Result<Key>::fail(bytes.hr());
  if (missing) return Key();
  try {
    return parse(*bytes);
  } catch (const json::exception& e) {
    return Result<Key>::fail(fail(REGDB_E_READREGDB, fmt::format("The class registry {} is not valid JSON: {}", path, e.what())));
  } catch (const FormatError& e) {
    return Result<Key>::fail(fail(REGDB_E_READREGDB, fmt::format("The class registry {} is damaged at {}: {}", path, shown_pointer(e.pointer), e.what)));
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A registry file that is a symbolic link (say, to a registry kept elsewhere) is written
// where the link leads: replacing the link by a plain file would split the two silently.
Result<std::filesystem::path> link_target(std::filesystem::path path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    auto target = std::filesystem::read_symlink(path, ec);
    if (ec)
      return Result<std::filesystem::path>::fail(fail(REGDB_E_WRITEREGDB, fmt::format("Cannot follow the link {}: {}", path, ec.message())));
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return Result<std::filesystem::path>::fail(fail(REGDB_E_WRITEREGDB, fmt::format("Cannot follow the link {}: {}", path, errno_text(ELOOP))));
}

// Temporary files are named <registry>.tmp.XXXXXX and exist only while their writer holds
// the registry's exclusive lock, which the writer also holds here: any one found now was left
// by a writer that died during a write. Each writer also flocks its temporary until it is
// closed, so that one still open (a writer that reached this file through another folder's
// link, under another lock) is never taken for stale. Nothing else in the folder is touched.
std::string temp_prefix(const std::filesystem::path& path) { return path.filename().string() + ".tmp."; }

bool is_temp_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

void remove_stale_temps(const std::filesystem::path& path) {
  const auto prefix = temp_prefix(path);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto& candidate = it->path();
    if (!is_temp_name(candidate.filename().string(), prefix)) continue;
    int error = 0;
    const int fd = open_regular_file(candidate, O_RDONLY | O_NOFOLLOW, 0, error);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) (void)::unlink(candidate.c_str());
    ::close(fd);
  }
}

// Creates the temporary for `path` and locks it, so that remove_stale_temps of other writers
// leaves it alone. Another writer reaching this folder through a link (and so under another
// lock) may remove it between its creation and the lock: it is then made once more. It takes
// the mode of the registry it replaces, so that a registry shared by several users stays
// readable to them after one of them wrote it; a new registry stays private to its writer.
int create_temp(const std::filesystem::path& path, std::string& temp, int& err) {
  struct stat existing {};
  const bool replaces = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  for (int attempt = 0; attempt < 3; ++attempt) {
    temp = (path.parent_path() / (temp_prefix(path) + "XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      err = errno;
      return -1;
    }
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &held) != 0) {
      err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return -1;
    }
    if (::stat(temp.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
      ::close(fd);  // removed as stale before it was locked: the name may now be another's
      continue;
    }
    if (replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) {
      err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return -1;
    }
    return fd;
  }
  err = ENOENT;
  return -1;
}

// Writes a sibling temporary file and renames it over the registry, so that the file is
// at every moment either the old or the new registry, also after a crash.
HRESULT store(const std::filesystem::path& registry, const Key& root) {
  std::string text;
  try {
    json doc = {{"format", kFormat}, {"root", key_to_json(root, 0)}};
    text = doc.dump(2) + "\n";
  } catch (const json::exception& e) {
    return fail(REGDB_E_WRITEREGDB, fmt::format("The class registry {} was not written: {}", registry, e.what()));
  } catch (const FormatError& e) {
    return fail(REGDB_E_WRITEREGDB, fmt::format("The class registry {} was not written: {}", registry, e.what));
  }
  auto target = link_target(registry);
  if (!target) return target.hr();
  const auto& path = *target;
  remove_stale_temps(path);
  std::string temp;
  int err = 0;
  int fd = create_temp(path, temp, err);
  if (fd < 0) return fail(REGDB_E_WRITEREGDB, fmt::format("Cannot create a temporary file beside {}: {}", path, errno_text(err)));
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  err = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    if (int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      (void)::fsync(dir);  // makes the rename itself durable; the data is already safe
      ::close(dir);
    }
    return S_OK;
  }
  if (ok) err = errno;
  ::unlink(temp.c_str());
  return fail(REGDB_E_WRITEREGDB, fmt::format("Cannot write the class registry {}: {}", path, errno_text(err)));
}

}  // namespace

Result<std::filesystem::path> folder() {
  std::filesystem::path dir;
  if (const char* configured = env("QOR_REGISTRY")) dir = configured;
  else dir = default_folder();
  if (dir.empty())
    return Result<std::filesystem::path>::fail(fail(REGDB_E_READREGDB, "No folder for the class registry: set QOR_REGISTRY or HOME"));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    return Result<std::filesystem::path>::fail(fail(REGDB_E_READREGDB, fmt::format("Cannot create the registry folder {}: {}", dir, ec.message())));
  return dir;
}

Result<std::filesystem::path> file() {
  auto dir = folder();
  if (!dir) return dir;
  return *dir / kFileName;
}

Result<Key> read() {
  auto path = file();
  if (!path) return Result<Key>::fail(path.hr());
  auto held = lock(false);
  if (!held) return Result<Key>::fail(held.hr());
  return load(*path);
}

HRESULT update(const std::function<HRESULT(Key& root)>& change) {
  auto path = file();
  if (!path) return path.hr();
  auto held = lock(true);
  if (!held) return held.hr();
  auto root = load(*path);
  if (!root) return root.hr();
  if (HRESULT hr = change(*root); failed(hr)) return hr;
  return store(*path, *root);
}

}  // namespace com::registry
