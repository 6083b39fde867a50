// Text limits of the server are counted in UTF-16 units (the width of the Windows product's
// wide characters); our texts are UTF-8, so the count is taken over the bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace server::detail {

// Units of the character that starts with this byte; continuation bytes count nothing, so a
// stray byte of malformed text counts as one unit and never splits a character in two.
constexpr std::size_t units_of_lead_byte(unsigned char c) {
  if ((c & 0xC0) == 0x80) return 0;
  return c >= 0xF0 ? 2 : 1;
}

constexpr std::size_t utf16_units(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += units_of_lead_byte(c);
  return n;
}

// Byte length of the longest prefix of text that holds at most max_units and ends on a
// character boundary.
constexpr std::size_t utf16_prefix(std::string_view text, std::size_t max_units) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto u = units_of_lead_byte(static_cast<unsigned char>(text[i]));
    if (u != 0 && units + u > max_units) return i;
    units += u;
  }
  return text.size();
}

}  // namespace server::detail
