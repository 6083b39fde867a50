#include "replies.h"

#include <fmt/format.h>

namespace gpibsim::detail {

std::string nr3(double value) { return fmt::format("{:.12E}", value); }

std::string measurement_reply(const Measurement& m, bool with_code) {
  std::string text = m.value == kNoData ? std::string("9.99999E+37") : fmt::format("{:.6E}", m.value);
  if (with_code) text += fmt::format(",{}", static_cast<int>(m.code));
  return text;
}

std::string definite_block(std::string_view bytes) {
  const auto length = std::to_string(bytes.size());
  std::string block;
  block.reserve(2 + length.size() + bytes.size());
  block += '#';
  block += static_cast<char>('0' + length.size());
  block += length;
  block += bytes;
  return block;
}

std::string_view on_off(bool on) { return on ? "ON" : "OFF"; }
std::string_view one_zero(bool on) { return on ? "1" : "0"; }

}  // namespace gpibsim::detail
