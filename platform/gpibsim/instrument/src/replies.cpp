/*
 * Formats values and blocks into the text the instrument sends back.
 */
#include "replies.h"

#include <fmt/format.h>

namespace gpibsim::detail {

std::string nr3(double value) { return fmt::format("{:.12E}", value); }

std::string measurement_reply(const Measurement& m, bool with_code) {
  // Only the exact no-data value gets the fixed text; any other value prints with six fraction
  // digits.
  std::string text = m.value == kNoData ? std::string("9.99999E+37") : fmt::format("{:.6E}", m.value);
  if (with_code) text += fmt::format(",{}", static_cast<int>(m.code));
  return text;
}

std::string block_header(std::size_t length) {
  // The header gives the digit count, then the length: 1234 bytes give "#41234".
  const auto digits = std::to_string(length);
  return fmt::format("#{}{}", digits.size(), digits);
}

std::string definite_block(std::string_view bytes) {
  std::string block = block_header(bytes.size());
  block.reserve(block.size() + bytes.size());
  block += bytes;
  return block;
}

std::string_view on_off(bool on) { return on ? "ON" : "OFF"; }
std::string_view one_zero(bool on) { return on ? "1" : "0"; }

}  // namespace gpibsim::detail
