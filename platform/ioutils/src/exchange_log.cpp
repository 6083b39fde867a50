#include "ioutils/exchange_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "com/hresult.h"

namespace ioutils {
namespace {

constexpr std::size_t kMaxName = 100;
constexpr std::size_t kMaxLogged = 512;

bool keeps(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

std::string escape(std::span<const std::uint8_t> data) {
  std::string out;
  for (std::size_t i = 0; i < data.size() && i < kMaxLogged; ++i) {
    const auto c = data[i];
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else out += fmt::format("\\x{:02X}", c);
  }
  if (data.size() > kMaxLogged) out += fmt::format(" ... ({} bytes)", data.size());
  return out;
}

}  // namespace

std::string ExchangeLog::file_name(std::string_view instance_name) {
  std::string name;
  for (char c : instance_name) {
    if (name.size() == kMaxName) break;
    if (name.empty() && c == '.') continue;
    name += keeps(c) ? c : '_';
  }
  if (name.empty()) name = "io";
  return name + ".log";
}

std::filesystem::path ExchangeLog::folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "qor" / "logs";
}

com::Result<std::unique_ptr<ExchangeLog>> ExchangeLog::open(std::string_view instance_name, std::string* why) {
  using R = com::Result<std::unique_ptr<ExchangeLog>>;
  const auto dir = folder();
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    // The cause is reported from the step that failed: opening the file in a folder that
    // could not be made would only say that the folder is missing.
    if (!std::filesystem::create_directories(dir, ec) && ec) {
      if (why) *why = fmt::format("Could not create the log folder {}: {}.", dir.string(), ec.message());
      return R::fail(com::IO_E_FAILED);
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  }
  auto path = dir / file_name(instance_name);
  // O_NOFOLLOW: a link planted under the log's name must not redirect the writes.
  // O_NONBLOCK: a pipe planted there must not stall the component in open or write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (why) *why = fmt::format("Could not open the log file {}: {}.", path.string(), std::strerror(errno));
    return R::fail(com::IO_E_FAILED);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (why) *why = fmt::format("Could not open the log file {}: it is not a regular file.", path.string());
    return R::fail(com::IO_E_FAILED);
  }
  auto log = std::unique_ptr<ExchangeLog>(new ExchangeLog(fd, std::move(path)));
  log->note(fmt::format("log opened for {}", instance_name));
  return log;
}

ExchangeLog::~ExchangeLog() {
  note("log closed");
  ::close(fd_);
}

void ExchangeLog::record(bool is_read, std::span<const std::uint8_t> data) {
  write_line(is_read ? "<<" : ">>", escape(data));
}

// Notes carry names that others chose (instance and connection names): escaped like data,
// so that none can forge a line of the log.
void ExchangeLog::note(std::string_view text) {
  write_line("--", escape({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

void ExchangeLog::write_line(std::string_view marker, std::string_view text) {
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const std::string line = fmt::format("{:%Y-%m-%d %H:%M:%S} {} {}\n", now, marker, text);
  // A log that cannot be written must not fail the exchange it records.
  (void)!::write(fd_, line.data(), line.size());
}

}  // namespace ioutils
