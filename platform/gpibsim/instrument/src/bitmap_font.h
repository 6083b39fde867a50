// The 5x7 font of the 47310's screen annotations.
#pragma once

#include <array>
#include <cstdint>

namespace gpibsim::detail {

class BitmapFont {
 public:
  static constexpr int kWidth = 5;
  static constexpr int kHeight = 7;
  // Rows top to bottom, bit 4 the leftmost pixel. Letters without a lower-case glyph use
  // the capital; characters without any glyph are blank.
  static std::array<std::uint8_t, kHeight> glyph(char c);
};

}  // namespace gpibsim::detail
