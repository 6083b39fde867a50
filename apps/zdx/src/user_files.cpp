/*
 * Wraps com's atomic file write and its bounded regular-file read, turning each failing result
 * into a launch::Failure whose first line names the file and whose second gives the reason.
 */
#include "user_files.h"

#include <string>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/file_replacement.h"
#include "com/regular_file.h"
#include "launch/failure.h"

namespace zdx {

namespace {

[[noreturn]] void cannot_read(const std::filesystem::path& path, const std::string& why) {
  throw launch::Failure(com::E_FAIL, {fmt::format("Cannot read {}.", path), why});
}

}  // namespace

void write_user_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  int error = 0;
  // The bytes are flushed to disk before the file is replaced; error receives the system code that
  // open_regular_file_error turns into text.
  const com::FileWrite written = com::write_file_atomically(path, bytes, com::Flush::to_disk, error);
  if (written != com::FileWrite::ok)
    throw launch::Failure(com::E_FAIL, {fmt::format("Cannot write {}.", path),
                                        written == com::FileWrite::no_file_name ? std::string("The path names no file.")
                                                                                : com::open_regular_file_error(error)});
}

void write_user_file(const std::filesystem::path& path, std::string_view text) {
  // The text is written as its raw bytes, with no conversion and no terminator.
  write_user_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> read_user_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::string bytes;
  int error = 0;
  // Each failing case throws through the noreturn cannot_read, so no case falls through; too_large
  // breaks out to the final throw, which also ends the function on every path.
  switch (com::read_regular_file(path, max_bytes, bytes, error)) {
    case com::RegularFileRead::ok:
      // An empty file yields an empty vector.
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    case com::RegularFileRead::cannot_open:
      cannot_read(path, com::open_regular_file_error(error));
    case com::RegularFileRead::cannot_read:
      cannot_read(path, "The system could not read it.");
    case com::RegularFileRead::too_large:
      break;
  }
  cannot_read(path, fmt::format("It is larger than {} bytes.", max_bytes));
}

}  // namespace zdx
