// GIF encoding of an indexed-colour picture, through giflib.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace gpibsim::detail {

struct Rgb {
  std::uint8_t r, g, b;
};

class GifEncoder {
 public:
  // The GIF file of a width x height picture of palette indices (row by row); nothing when
  // giflib fails. The palette has at most 256 entries, a power of two.
  [[nodiscard]] static std::optional<std::string> encode(int width, int height,
                                                         std::span<const std::uint8_t> pixels,
                                                         std::span<const Rgb> palette);
};

}  // namespace gpibsim::detail
