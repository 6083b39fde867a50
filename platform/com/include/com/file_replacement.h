// Writing files that users keep: whole or not at all. The new content goes to a temporary
// file beside the old one, which is flushed and renamed over it, so that a reader, a failure
// or a kill at any moment finds either the old file or the new one, whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace com {

// How a replacement ended; the callers word the failures for their own readers, with
// open_regular_file_error (com/regular_file.h) for the error number.
enum class FileWrite {
  ok,
  no_file_name,  // the path is empty or ends in a slash
  cannot_create,  // the folder is missing or closed to us, or the name holds no regular file
  cannot_write,  // writing, flushing or renaming failed; the old file is as it was
};

// Whether the data reaches the disk before the rename: files users keep are flushed, scratch
// copies that die with the session need not be.
enum class Flush { to_disk, none };

// One replacement of a file: begin, write through descriptor() (or write()), commit. A
// replacement that is not committed removes its temporary file when it ends.
//
// A link at the path is followed to the file it names, which is replaced and the link kept.
// An existing name that is no regular file (a folder, a FIFO, a device) is refused and left
// alone. The new file keeps the old one's permission bits, and its owner and group when the
// process may give them (root may; an ordinary user keeps the old group only when a member of
// it); a new file gets what the user's umask leaves of 0666. The umask itself is never
// changed, so threads creating files meanwhile are not affected.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Creates the temporary file for the file path names. On failure `error` is an errno value
  // or kNotRegularFile.
  FileWrite begin(const std::filesystem::path& path, int& error);
  // The temporary file, open for reading and writing; -1 before begin and after commit.
  int descriptor() const { return fd_; }
  // Appends bytes at the descriptor's position; false with the errno value in `error`.
  bool write(std::span<const std::uint8_t> bytes, int& error);
  // Flushes the temporary (as `flush` says), renames it over the file and flushes the folder,
  // so the rename itself lasts. ok or cannot_write with the errno value in `error`; the
  // temporary is gone either way.
  FileWrite commit(Flush flush, int& error);
  // The file that is replaced: the path with its links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  void discard();

  std::filesystem::path target_;
  std::string temporary_;
  int fd_ = -1;
};

// begin, write and commit in one.
FileWrite write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, Flush flush,
                                int& error);
inline FileWrite write_file_atomically(const std::filesystem::path& path, std::string_view text, Flush flush,
                                       int& error) {
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), flush,
                               error);
}

}  // namespace com
