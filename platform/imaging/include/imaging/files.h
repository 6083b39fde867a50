// Where image files go: written whole or not at all, and the private folder for scratch
// copies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "imaging/result.h"

namespace imaging {

// Writes the bytes to a new file beside path and renames it over path, so that readers
// see the old file or the whole new one, never a part. A link at path is followed to the
// file it names; an existing path that is not a regular file (a folder, a pipe, a device)
// is refused with cannot_open and left alone. durable also flushes the data to the disk
// before the rename (for files that users keep). Failures: invalid_file_name for a path
// without a file name (empty, or ending in a slash), cannot_open, write_failed;
// *why (when given) then tells the file and the system's reason.
Code write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool durable,
                           std::string* why = nullptr);

// The per-user folder for scratch images: $XDG_RUNTIME_DIR/qor when that variable names
// a folder, else qor-<uid> in $TMPDIR (default /tmp). Created with mode 0700 when missing.
// A folder found there is used only when it is ours and private, or a link we own to such
// a folder: cannot_open otherwise, with *why.
Expected<std::filesystem::path> scratch_folder(std::string* why = nullptr);

}  // namespace imaging
