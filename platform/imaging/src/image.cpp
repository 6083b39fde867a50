/*
 * Bounds an image's size and checks it whole: a palette of 1 to 256 colours, exactly width ×
 * height pixels, and each pixel indexing the palette. The GIF decoder requires this before it
 * returns an image.
 */
#include "imaging/image.h"

#include <algorithm>

namespace imaging {

bool size_allowed(std::int64_t width, std::int64_t height) {
  // The product is evaluated only after both sides have passed the per-side bounds.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool is_valid(const Image& image) {
  if (!size_allowed(image.width, image.height)) return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return false;
  const auto colours = image.palette.size();
  return std::all_of(image.pixels.begin(), image.pixels.end(), [colours](std::uint8_t p) { return p < colours; });
}

}  // namespace imaging
