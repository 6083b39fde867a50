#include "trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "user_file.h"

namespace gpibsim {

std::string latin1_to_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

TraceWriter::TraceWriter(const std::string& path) : path_(path) {
  UserFile file = open_for_appending(path);
  fd_ = file.fd;
  if (fd_ < 0) error_ = fmt::format("cannot open \"{}\" for appending: {}", path, file.error);
}

TraceWriter::~TraceWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void TraceWriter::record(std::string_view device, Direction direction, std::string_view data) {
  nlohmann::json line{{"dir", direction == Direction::in ? "in" : "out"},
                      {"device", device},
                      {"data", latin1_to_utf8(data)}};
  std::string text = line.dump() + "\n";
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  // One write() per line on a descriptor opened for appending: each line lands whole at the
  // end of the file, also between the lines of other processes appending to it. A short
  // write (the disk filled up) is followed up only to learn why.
  std::string_view rest = text;
  errno = 0;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (rest.empty()) return;
  const char* reason = errno != 0 ? std::strerror(errno) : "nothing was written";
  fmt::print(stderr, "gpibsim: writing the trace \"{}\" failed ({}); the trace ends here.\n", path_, reason);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace gpibsim
