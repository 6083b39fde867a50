// The device-independent bitmap that BMP files and both metafile formats carry: a
// 40-byte BITMAPINFOHEADER, the colour table, then the rows bottom-up, each padded to a
// multiple of 4 bytes. Little-endian throughout.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace imaging::detail {

// Appends little-endian integers to a byte vector.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u16(std::uint32_t value) { bytes(value, 2); }
  void u32(std::uint32_t value) { bytes(value, 4); }
  void i16(std::int32_t value) { u16(static_cast<std::uint32_t>(value)); }
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  // Overwrites 4 bytes at an offset written before (sizes known only at the end).
  void patch_u32(std::size_t at, std::uint32_t value);

 private:
  void bytes(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

struct DibLayout {
  std::uint32_t header_and_colours = 0;  // BITMAPINFOHEADER and colour table
  std::uint32_t bits = 0;                // the padded rows
};

DibLayout dib_layout(const Image& image);

// Appends the BITMAPINFOHEADER (8 bits per pixel, uncompressed, the resolution of
// kMetafileDotsPerInch) and the colour table.
void append_dib_header(std::vector<std::uint8_t>& out, const Image& image);
// Appends the rows, bottom row first.
void append_dib_bits(std::vector<std::uint8_t>& out, const Image& image);

}  // namespace imaging::detail
