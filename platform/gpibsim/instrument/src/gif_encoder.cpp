/*
 * Turns an indexed-colour pixel buffer and its palette into GIF bytes held in memory. encode
 * checks the sizes and builds a giflib colour map from the palette. It then opens an encoder whose
 * write callback appends to a string, writes the screen and image descriptors and then each row,
 * and closes the encoder before returning the string.
 */
#include "gif_encoder.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace gpibsim::detail {
namespace {

// giflib's write callback: UserData is the string passed to EGifOpen, and returning length reports
// every byte as written.
int append(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<std::size_t>(length));
  return length;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

std::optional<std::string> GifEncoder::encode(int width, int height,
                                              std::span<const std::uint8_t> pixels,
                                              std::span<const Rgb> palette) {
  // Every row must be complete: a 3 x 2 picture needs exactly 6 indices.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return std::nullopt;
  }
  std::vector<GifColorType> colours;
  for (const auto& c : palette) colours.push_back({c.r, c.g, c.b});
  std::unique_ptr<ColorMapObject, MapDeleter> map(
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  // If giflib cannot build a map for this colour count, nothing is returned.
  if (!map) return std::nullopt;

  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append, &error);
  if (!gif) return std::nullopt;
  bool ok = EGifPutScreenDesc(gif, width, height, map->BitsPerPixel, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    const auto row = pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                    static_cast<std::size_t>(width));
    // EGifPutLine takes a non-const buffer, so each row is copied out of the const span.
    line.assign(row.begin(), row.end());
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // Closing writes the trailer and frees the handle whatever happened before.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace gpibsim::detail
