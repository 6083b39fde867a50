/*
 * Builds the fixed pictures and GIF files that the imaging tests compare against. sample_image
 * makes a 16-colour block picture, and rgb_of expands it into the RGB bytes a faithful reader must
 * produce. build_gif writes a GIF89a file field by field: header, optional global table, optional
 * comment extension, image descriptor, optional local table, then LZW data in sub-blocks.
 * gif_palette is the same colour source build_gif uses, so tests can predict every table entry.
 * The LZW coder builds no dictionary: it sends only literals, with clear codes often enough that
 * codes stay 9 bits wide.
 */
#include "test_images.h"

#include <algorithm>

namespace imaging::testing {

// Each index is (bx + 3*by + bx*by) % 16, with bx = x / block and by = y / block; for example,
// block 4 and pixel (5, 9) give 1 + 6 + 2 = 9. Entry i of the palette is (15i, 200 - 12i, 97i mod
// 256), so entry 15 is (225, 20, 79). block must not be zero, because it divides.
Image sample_image(std::int32_t width, std::int32_t height, std::int32_t block) {
  Image image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < 16; ++i)
    image.palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(200 - i * 12),
                             static_cast<std::uint8_t>((i * 97) % 256)});
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<std::uint8_t>((x / block + 3 * (y / block) + (x / block) * (y / block)) % 16));
  return image;
}

// Looks up each index in the palette, in pixel order, so every index must lie within the palette.
std::vector<std::uint8_t> rgb_of(const Image& image) {
  std::vector<std::uint8_t> out;
  for (const std::uint8_t p : image.pixels) {
    out.push_back(image.palette[p].r);
    out.push_back(image.palette[p].g);
    out.push_back(image.palette[p].b);
  }
  return out;
}

// Colour i is (7i + seed, 255 - i, 31i + seed), truncated to 8 bits. For example, i = 2 with seed
// 100 gives (114, 253, 162). build_gif uses seed 0 for the global table and 100 for the local
// table, so the two tables differ.
std::vector<Rgb> gif_palette(int colours, int seed) {
  std::vector<Rgb> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back({static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 31 + seed)});
  return palette;
}

namespace {

// Little-endian, low byte first: 300 is written as 0x2C, 0x01.
void u16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// The smallest width of at least 1 bit with 2^bits >= colours: 16 gives 4, 5 gives 3, 1 gives 1.
int table_bits(int colours) {
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  return bits;
}

// Writes exactly colours entries, while the size field written beside it declares 2^table_bits
// entries; the two agree only for powers of two.
void colour_table(std::vector<std::uint8_t>& out, int colours, int seed) {
  for (const Rgb& c : gif_palette(colours, seed)) out.insert(out.end(), {c.r, c.g, c.b});
}

// LZW with a minimum code size of 8: 9-bit codes, a clear code before every run of 200
// literals so that the code size never grows.
std::vector<std::uint8_t> lzw_literals(const std::vector<std::uint8_t>& pixels) {
  // Code 256 clears and 257 ends the data. After a clear, the decoder adds one entry per code
  // after the first, so 200 literals reach at most code 456. That stays below 512, the point where
  // codes would widen to 10 bits.
  std::vector<int> codes;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % 200 == 0) codes.push_back(256);
    codes.push_back(pixels[i]);
  }
  codes.push_back(257);
  std::vector<std::uint8_t> bytes;
  // Packs codes least significant bit first: each 9-bit code goes above the pending bits, and
  // whole bytes leave from the bottom. Codes 256 then 5 give 0x00, then buffer 1 with 1 bit, then
  // 0x0B.
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const int code : codes) {
    buffer |= static_cast<std::uint32_t>(code) << bits;
    bits += 9;
    while (bits >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
      buffer >>= 8;
      bits -= 8;
    }
  }
  // The last partial byte keeps zeros in its high bits.
  if (bits > 0) bytes.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> build_gif(const GifSpec& spec) {
  std::vector<std::uint8_t> pixels = spec.pixels;
  // Without given pixels, alternates indices 0 and 1 across width * height, row after row.
  if (pixels.empty())
    for (std::int32_t i = 0; i < spec.width * spec.height; ++i) pixels.push_back(static_cast<std::uint8_t>(i % 2));
  // Rows go out in the four interlace passes: every 8th from row 0, every 8th from row 4, every
  // 4th from row 2, then every 2nd from row 1. A height of 5 gives the order 0, 4, 2, 1, 3. pixels
  // must hold width * height entries.
  if (spec.interlaced) {
    std::vector<std::uint8_t> reordered;
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (std::int32_t y = kStart[pass]; y < spec.height; y += kStep[pass])
        reordered.insert(reordered.end(), pixels.begin() + y * spec.width, pixels.begin() + (y + 1) * spec.width);
    pixels = reordered;
  }

  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  u16(out, spec.screen_width);
  u16(out, spec.screen_height);
  // 0x80 marks a global table, 0x70 sets the colour resolution field to 7, and the low bits hold
  // table_bits - 1. For 16 colours this gives 0xF3.
  out.push_back(spec.global_colours ? static_cast<std::uint8_t>(0x80 | 0x70 | (table_bits(spec.global_colours) - 1))
                                    : 0x70);
  out.push_back(0);  // background
  out.push_back(0);  // aspect
  if (spec.global_colours) colour_table(out, spec.global_colours, 0);
  // A comment extension: introducer 0x21, label 0xFE, one 3-byte sub-block, then the 0 terminator.
  if (spec.extension_first) out.insert(out.end(), {0x21, 0xFE, 3, 'z', 'd', 'x', 0});
  out.push_back(0x2C);
  u16(out, spec.left);
  u16(out, spec.top);
  u16(out, spec.width);
  u16(out, spec.height);
  // 0x40 marks interlaced rows; 0x80 and the low bits describe a local table, as in the screen
  // descriptor.
  std::uint8_t flags = spec.interlaced ? 0x40 : 0;
  if (spec.local_colours) flags |= static_cast<std::uint8_t>(0x80 | (table_bits(spec.local_colours) - 1));
  out.push_back(flags);
  if (spec.local_colours) colour_table(out, spec.local_colours, 100);
  // The minimum code size is 8, which is what makes the clear code 256 and the 9-bit codes of
  // lzw_literals valid.
  out.push_back(8);
  const auto data = lzw_literals(pixels);
  // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length; 600 bytes
  // become 255, 255 and 90. A zero-length block and the 0x3B trailer follow.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace imaging::testing
