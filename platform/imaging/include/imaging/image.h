// Image: a picture of palette indices, the form in which the instrument's screen dump
// arrives (GIF) and from which every file format is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Bounds on what the layer accepts, checked before anything of that size is allocated:
// far above any screen, far below what would exhaust memory or overflow a metafile's
// 16-bit coordinates.
inline constexpr std::int32_t kMaxSide = 8192;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;

struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Rgb> palette;          // 1 to 256 colours
  std::vector<std::uint8_t> pixels;  // width * height palette indices, top row first

  std::span<const std::uint8_t> row(std::int32_t y) const {
    return std::span(pixels).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                     static_cast<std::size_t>(width));
  }
};

// True when both sides lie within the bounds above.
bool size_allowed(std::int64_t width, std::int64_t height);

// True when the sizes are allowed, the palette holds 1 to 256 colours, there is one
// pixel per position and every pixel names a colour of the palette.
bool is_valid(const Image& image);

}  // namespace imaging
