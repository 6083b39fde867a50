#include "trace_writer.h"

#include <nlohmann/json.hpp>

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

TraceWriter::TraceWriter(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

void TraceWriter::record(std::string_view device, Direction direction, std::string_view data) {
  nlohmann::json line{{"dir", direction == Direction::in ? "in" : "out"},
                      {"device", device},
                      {"data", latin1_to_utf8(data)}};
  std::string text = line.dump() + "\n";
  std::lock_guard lock(mutex_);
  if (!file_) return;
  // One write and a flush per line: readers (and other processes appending) see whole lines.
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

}  // namespace gpibsim
