// BMP: a 14-byte BITMAPFILEHEADER ahead of the device-independent bitmap.
#include "dib.h"
#include "writers.h"

namespace imaging::detail {

// For a 10 by 2 image with 2 colours: header and colours are 40 + 8 = 48, padded bits 12 * 2 = 24,
// file size 14 + 48 + 24 = 86, and the pixels start at offset 62.
Expected<Bytes> encode_bmp(const Image& image) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  const DibLayout layout = dib_layout(image);
  Bytes out;
  out.reserve(kFileHeaderSize + layout.header_and_colours + layout.bits);
  LittleEndianWriter w(out);
  out.push_back('B');
  out.push_back('M');
  w.u32(kFileHeaderSize + layout.header_and_colours + layout.bits);
  w.u32(0);  // reserved
  w.u32(kFileHeaderSize + layout.header_and_colours);
  append_dib_header(out, image);
  append_dib_bits(out, image);
  return out;
}

}  // namespace imaging::detail
