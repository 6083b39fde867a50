// Files the bus library opens by a name a user gave it (the bus configuration, the trace):
// regular files only, opened so that nothing blocks. A FIFO, a device or a folder under
// that name is refused with a reason instead of stalling the process in open or read.
#pragma once

#include <cstddef>
#include <string>

namespace gpibsim {

// An open descriptor, or -1 and the reason (without the path) in `error`.
struct UserFile {
  int fd = -1;
  std::string error;
};

// The whole file into `text`, at most `limit` bytes; a symbolic link to a regular file is
// followed. Returns the reason (without the path) when it cannot, else an empty text.
[[nodiscard]] std::string read_user_file(const std::string& path, std::size_t limit, std::string& text);
// For appending, created (0666 less the umask) when missing; a symbolic link is refused,
// so that a link planted under the name cannot redirect the writes.
[[nodiscard]] UserFile open_for_appending(const std::string& path);

}  // namespace gpibsim
