// Opening files that must be regular ones, by names others may have planted something under.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace com {

// What open_regular_file reports when the name is there but is no regular file.
inline constexpr int kNotRegularFile = -1;

// Opens `path` with `flags` (and `mode` when it creates) without ever blocking: a FIFO
// planted under the name would otherwise stall open() until some peer came along, and a
// device or folder is refused as well. O_CLOEXEC and O_NONBLOCK are added to `flags`.
// Returns the descriptor, or -1 with the reason in `error`: an errno value, or
// kNotRegularFile.
int open_regular_file(const std::filesystem::path& path, int flags, mode_t mode, int& error);

// Creates an empty regular file under `path` where nothing has the name yet, so that a
// name in a folder others may write to is ours before anyone writes to it: whatever holds
// the name, a link too (dangling or not), makes it fail with EEXIST in `error`, and no link
// is ever followed. `mode` as open() takes it; the umask applies.
bool create_new_file(const std::filesystem::path& path, mode_t mode, int& error);

// The reason open_regular_file gave, as text for a message.
std::string open_regular_file_error(int error);

// How read_regular_file ended; the callers word the failures for their own readers.
enum class RegularFileRead { ok, cannot_open, cannot_read, too_large };

// Reads the whole of a regular file of at most `limit` bytes into `bytes`, opened through
// open_regular_file. On cannot_open `error` is what open_regular_file gave, on cannot_read
// an errno value. Reading stops one byte past the limit, so a huge file costs no more.
RegularFileRead read_regular_file(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                                  int& error);

}  // namespace com
