#include "imaging/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "com/process.h"

namespace imaging {
namespace {

void tell(std::string* why, const std::string& text) {
  if (why) *why = text;
}

std::string reason(const std::filesystem::path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::strerror(error));
}

// A folder we may keep scratch files in: a folder owned by us that nobody else may enter.
bool is_private_folder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

Expected<std::filesystem::path> scratch_folder(std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder;
  if (runtime && *runtime == '/') {
    folder = std::filesystem::path(runtime) / "qor";
  } else {
    folder = com::temp_folder() / fmt::format("qor-{}", ::geteuid());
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
