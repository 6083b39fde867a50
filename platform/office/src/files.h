// The small files of the office host: bounded reads, and the wording of failed saves (files
// users keep are replaced whole, through com::FileReplacement).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/result.h"

namespace office {

// Reports why replacing the file at path failed (com/file_replacement.h): "cannot save",
// the file and the reason; returns E_FAIL.
[[nodiscard]] com::HRESULT cannot_save(const std::filesystem::path& path, int error);

// The whole content of a regular file (never waiting on a FIFO) of at most limit bytes;
// what describes the file in messages.
com::Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit, std::string_view what);

}  // namespace office
