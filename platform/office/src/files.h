// The small files of the office host. Files that users keep are replaced through a
// temporary file in the same folder, which is flushed and renamed over the old one, so that
// a failure or a kill at any point leaves either the old file or the new one, whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/result.h"

namespace office {

// A new empty file beside path under a name no one else uses; its name, or "" with the
// failure reported.
std::string create_temporary_beside(const std::filesystem::path& path);
// Gives the finished temporary the permissions of the file it replaces (a new file gets
// the user's usual ones), flushes it and renames it over path. The temporary is removed
// on failure.
[[nodiscard]] com::HRESULT commit_temporary(const std::string& temporary, const std::filesystem::path& path);
// Both, with bytes as the content.
[[nodiscard]] com::HRESULT write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The whole content of a regular file (never waiting on a FIFO) of at most limit bytes;
// what describes the file in messages.
com::Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit, std::string_view what);

}  // namespace office
