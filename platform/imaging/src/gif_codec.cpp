// GIF in and out through giflib. giflib trusts the file: it allocates whatever size an
// image descriptor claims and checks neither the image's place on the logical screen nor
// its pixels against the colour map. The decoder here reads record by record and checks
// all of that itself before it allocates or returns anything.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "imaging/codec.h"
#include "writers.h"

namespace imaging {
namespace {

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int read_source(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<Source*>(gif->UserData);
  const auto count = std::min(static_cast<std::size_t>(std::max(length, 0)), source->bytes.size() - source->at);
  if (count > 0) std::memcpy(out, source->bytes.data() + source->at, count);
  source->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    (void)DGifCloseFile(gif, &error);
  }
};
using GifReader = std::unique_ptr<GifFileType, GifCloser>;

bool skip_extension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  while (block) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// Rows of an interlaced image arrive in four passes: every 8th row from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
std::vector<std::int32_t> row_order(std::int32_t height, bool interlaced) {
  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (std::int32_t y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr std::int32_t kStart[] = {0, 4, 2, 1};
  constexpr std::int32_t kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (std::int32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

Expected<Image> read_image(GifFileType* gif) {
  if (DGifGetImageDesc(gif) != GIF_OK) return fail(Code::invalid_format);
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
      std::int64_t{desc.Left} + desc.Width > gif->SWidth || std::int64_t{desc.Top} + desc.Height > gif->SHeight)
    return fail(Code::invalid_format);
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0 || map->ColorCount > 256 || !map->Colors) return fail(Code::invalid_format);

  Image image;
  image.width = desc.Width;
  image.height = desc.Height;
  for (int i = 0; i < map->ColorCount; ++i)
    image.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (const std::int32_t y : row_order(image.height, desc.Interlace)) {
    auto* line = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    if (DGifGetLine(gif, line, image.width) != GIF_OK) return fail(Code::invalid_format);
  }
  if (!is_valid(image)) return fail(Code::invalid_format);
  return image;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

int append(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<detail::Bytes*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

}  // namespace

Expected<Image> decode_gif(std::span<const std::uint8_t> bytes) {
  Source source{bytes};
  int error = 0;
  GifReader gif(DGifOpen(&source, read_source, &error));
  if (!gif) return fail(error == D_GIF_ERR_NOT_ENOUGH_MEM ? Code::no_memory : Code::invalid_format);
  // The logical screen bounds every image that may follow.
  if (!size_allowed(gif->SWidth, gif->SHeight)) return fail(Code::invalid_size);
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return fail(Code::invalid_format);
    if (record == IMAGE_DESC_RECORD_TYPE) return read_image(gif.get());
    if (record == EXTENSION_RECORD_TYPE) {
      if (!skip_extension(gif.get())) return fail(Code::invalid_format);
      continue;
    }
    return fail(Code::invalid_format);  // the trailer before any image, or an unknown record
  }
}

namespace detail {

// Written with a full 256-colour map: 8 bits per pixel whatever the image uses.
Expected<Bytes> encode_gif(const Image& image) {
  std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    colours[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, colours.data()));
  if (!map) return fail(Code::no_memory);

  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append, &error);
  if (!gif) return fail(Code::no_memory);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
  for (std::int32_t y = 0; ok && y < image.height; ++y) {
    const auto row = image.row(y);
    line.assign(row.begin(), row.end());
    ok = EGifPutLine(gif, line.data(), image.width) == GIF_OK;
  }
  // Closing writes the trailer and frees the handle whatever happened before.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return fail(Code::write_failed);
  return out;
}

}  // namespace detail
}  // namespace imaging
