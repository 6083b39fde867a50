// Images and GIF files for the imaging tests.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace imaging::testing {

// A 16-colour picture of square blocks (4 pixels a side by default) in a pattern that differs under every flip and
// rotation, no colour white (so that a page around it can be told apart), and a width
// that needs row padding in bitmaps.
Image sample_image(std::int32_t width = 37, std::int32_t height = 23, std::int32_t block = 4);

// The picture as 8-bit RGB triples, row by row, top row first.
std::vector<std::uint8_t> rgb_of(const Image& image);

// A GIF written byte by byte, so that tests can describe files that no encoder writes.
// Colour tables hold 2^n colours (0: none). The pixels are LZW-coded as plain literals.
struct GifSpec {
  std::int32_t screen_width = 4;
  std::int32_t screen_height = 3;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 4;
  std::int32_t height = 3;
  int global_colours = 16;
  int local_colours = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;  // width * height, top row first; empty: a pattern
  bool extension_first = false;      // a comment extension before the image
};
std::vector<std::uint8_t> build_gif(const GifSpec& spec);

// The colour table build_gif writes for n colours.
std::vector<Rgb> gif_palette(int colours, int seed);

}  // namespace imaging::testing
