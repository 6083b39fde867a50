// The files zdx writes for the user and reads from the user: written whole or not at all
// (a new file beside the target, flushed and renamed over it), read only when they are
// regular files of a bounded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace zdx {

// Throws launch::Failure with the file and the system's reason.
void write_user_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void write_user_file(const std::filesystem::path& path, std::string_view text);

// Throws launch::Failure for a missing file, one that is no regular file, or one larger
// than max_bytes.
std::vector<std::uint8_t> read_user_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace zdx
