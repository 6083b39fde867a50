// Appends one JSON line per message a simulated device received or sent, so that tests can
// assert the exact command sequence a client produced.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace gpibsim {

class TraceWriter {
 public:
  enum class Direction { in, out };

  // Opens `path` (a regular file, never a link) for appending; check error().
  explicit TraceWriter(const std::string& path);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Why the file could not be opened, naming it; empty when it is open.
  const std::string& error() const { return error_; }
  // `device` as "GPIB0::7" (or "GPIB0::7::96"); `data` the message without its terminator.
  // The first failed write is reported on stderr, and the trace ends there.
  void record(std::string_view device, Direction direction, std::string_view data);

 private:
  std::mutex mutex_;
  std::string path_;
  int fd_ = -1;
  std::string error_;
};

// Bytes as the code points U+0000 to U+00FF, so that any message is valid UTF-8 JSON text.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace gpibsim
