// ExchangeLog: the text file that records every exchange of one I/O component, opened by
// its instance name in $XDG_DATA_HOME/qor/logs (default ~/.local/share/qor/logs).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "com/result.h"

namespace ioutils {

class ExchangeLog {
 public:
  // The file name for an instance name: only letters, digits, "-", "_" and "." survive
  // (others become "_"), no leading dot, at most 100 characters, so that the name can
  // never leave the log folder.
  static std::string file_name(std::string_view instance_name);
  static std::filesystem::path folder();

  // Opens (appending) or creates the log; the folder is made private (0700) if missing.
  static com::Result<std::unique_ptr<ExchangeLog>> open(std::string_view instance_name, std::string* why = nullptr);
  ~ExchangeLog();
  ExchangeLog(const ExchangeLog&) = delete;
  ExchangeLog& operator=(const ExchangeLog&) = delete;

  // One line: time, direction ("<<" read, ">>" write) and the bytes, control and
  // non-ASCII bytes escaped; long data is cut after 512 bytes with its length noted.
  void record(bool is_read, std::span<const std::uint8_t> data);
  void note(std::string_view text);
  const std::filesystem::path& path() const { return path_; }

 private:
  ExchangeLog(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  void write_line(std::string_view marker, std::string_view text);

  int fd_;
  std::filesystem::path path_;
};

}  // namespace ioutils
