/*
 * Builds the bitmap from three pieces that writers call in order: dib_layout for the sizes,
 * append_dib_header, then append_dib_bits. The sizes come from one stride computation, so the size
 * field in the header, the space reserved for the rows and the rows written all agree.
 */
#include "dib.h"

#include "imaging/codec.h"

namespace imaging::detail {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;

// Rounds the width up to a multiple of 4: width 10 gives 13 & ~3 = 12, while width 12 stays 12.
std::uint32_t stride(const Image& image) { return (static_cast<std::uint32_t>(image.width) + 3u) & ~3u; }

}  // namespace

// No bounds check: at + 3 must lie within bytes already appended.
void LittleEndianWriter::patch_u32(std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each colour table entry takes 4 bytes (blue, green, red, zero): 2 colours give 40 + 8 = 48.
DibLayout dib_layout(const Image& image) {
  return {kInfoHeaderSize + 4 * static_cast<std::uint32_t>(image.palette.size()),
          stride(image) * static_cast<std::uint32_t>(image.height)};
}

void append_dib_header(std::vector<std::uint8_t>& out, const Image& image) {
  // Pixels per metre at the metafile resolution, rounded: 96 dpi is 3780.
  constexpr auto kPixelsPerMetre = static_cast<std::int32_t>((kMetafileDotsPerInch * 10000 + 127) / 254);
  LittleEndianWriter w(out);
  w.u32(kInfoHeaderSize);
  w.i32(image.width);
  w.i32(image.height);  // positive: rows bottom-up
  w.u16(1);             // planes
  w.u16(8);             // bits per pixel
  w.u32(0);             // BI_RGB, uncompressed
  w.u32(dib_layout(image).bits);
  w.i32(kPixelsPerMetre);
  w.i32(kPixelsPerMetre);
  w.u32(static_cast<std::uint32_t>(image.palette.size()));  // colours used
  w.u32(0);                                                 // all colours important
  for (const Rgb& c : image.palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
}

void append_dib_bits(std::vector<std::uint8_t>& out, const Image& image) {
  // Between 0 and 3 zero bytes end each row; width 10 gets 2.
  const std::size_t padding = stride(image) - static_cast<std::uint32_t>(image.width);
  out.reserve(out.size() + dib_layout(image).bits);
  // The last row goes first because the header's positive height declares the rows bottom-up.
  for (std::int32_t y = image.height - 1; y >= 0; --y) {
    const auto row = image.row(y);
    out.insert(out.end(), row.begin(), row.end());
    out.insert(out.end(), padding, 0);
  }
}

}  // namespace imaging::detail
