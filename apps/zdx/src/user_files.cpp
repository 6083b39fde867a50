#include "user_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/regular_file.h"
#include "imaging/files.h"
#include "launch/failure.h"

namespace zdx {

namespace {

[[noreturn]] void cannot_read(const std::filesystem::path& path, const std::string& why) {
  throw launch::Failure(com::E_FAIL, {fmt::format("Cannot read {}.", path), why});
}

}  // namespace

void write_user_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::string why;
  if (imaging::failed(imaging::write_file_atomically(path, bytes, true, &why)))
    throw launch::Failure(com::E_FAIL, {fmt::format("Cannot write {}.", path), why});
}

void write_user_file(const std::filesystem::path& path, std::string_view text) {
  write_user_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> read_user_file(const std::filesystem::path& path, std::size_t max_bytes) {
  int error = 0;
  const int fd = com::open_regular_file(path, O_RDONLY, 0, error);
  if (fd < 0) cannot_read(path, com::open_regular_file_error(error));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(fd, "rb"), &std::fclose);
  if (!file) {
    ::close(fd);
    cannot_read(path, std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get())) {
    if (bytes.size() + n > max_bytes) cannot_read(path, fmt::format("It is larger than {} bytes.", max_bytes));
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (std::ferror(file.get())) cannot_read(path, "The system could not read it.");
  return bytes;
}

}  // namespace zdx
