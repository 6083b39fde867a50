// Windows metafiles holding the picture as one device-independent bitmap, written from
// the published record layouts ([MS-WMF], [MS-EMF]). Both place the bitmap pixel for
// pixel at kMetafileDotsPerInch.
//
// Readers are stricter than the layouts: LibreOffice reads a WMF only when its header says
// "memory metafile" (type 1) with a 9-word header, and sizes an EMF from the reference
// device's pixels and millimetres, which must give the same resolution on both axes.
#include "dib.h"
#include "imaging/codec.h"
#include "writers.h"

namespace imaging::detail {
namespace {

constexpr std::uint32_t kSourceCopy = 0x00CC0020;  // SRCCOPY
constexpr std::uint32_t kRgbColours = 0;           // DIB_RGB_COLORS

// WMF ----------------------------------------------------------------------------------
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kMemoryMetafileNineWordHeader = 0x00090001;  // type 1, 9 words
constexpr std::uint16_t kWmfVersion = 0x0300;
constexpr std::uint16_t kSetWindowOrigin = 0x020B;
constexpr std::uint16_t kSetWindowExtent = 0x020C;
constexpr std::uint16_t kStretchDib = 0x0F43;
constexpr std::uint16_t kEndOfFile = 0x0000;

// The placeable header's checksum: the XOR of its first ten 16-bit words.
std::uint16_t placeable_checksum(const Bytes& out, std::size_t start) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 10; ++i)
    sum ^= static_cast<std::uint16_t>(out[start + 2 * i] | out[start + 2 * i + 1] << 8);
  return sum;
}

// EMF ----------------------------------------------------------------------------------
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEndOfFile = 14;
constexpr std::uint32_t kEmrStretchDibits = 81;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmfVersion = 0x00010000;
constexpr std::uint32_t kEmfHeaderSize = 108;  // with both header extensions
constexpr std::uint32_t kStretchDibitsFixedSize = 80;
constexpr std::uint32_t kEofSize = 20;
// The reference device: 100 inches square at kMetafileDotsPerInch, so that pixels per
// millimetre are the same across and down.
constexpr std::int32_t kDeviceMillimetres = 2540;
constexpr std::int32_t kDevicePixels = kDeviceMillimetres * 10 * kMetafileDotsPerInch / 254;

// A length in pixels in 0.01 mm at the metafile resolution.
std::int32_t hundredths_of_mm(std::int32_t pixels) {
  return static_cast<std::int32_t>((std::int64_t{pixels} * 2540 + kMetafileDotsPerInch / 2) / kMetafileDotsPerInch);
}

void rect(LittleEndianWriter& w, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  w.i32(left);
  w.i32(top);
  w.i32(right);
  w.i32(bottom);
}

}  // namespace

Expected<Bytes> encode_wmf(const Image& image) {
  const DibLayout dib = dib_layout(image);
  constexpr std::uint32_t kStretchDibFixedSize = 28;
  const std::uint32_t stretch_words = (kStretchDibFixedSize + dib.header_and_colours + dib.bits) / 2;
  constexpr std::uint32_t kHeaderWords = 9;
  constexpr std::uint32_t kWindowRecordWords = 5;
  constexpr std::uint32_t kEofWords = 3;
  const std::uint32_t total_words = kHeaderWords + 2 * kWindowRecordWords + stretch_words + kEofWords;

  Bytes out;
  out.reserve(22 + 2 * std::size_t{total_words});
  LittleEndianWriter w(out);
  // Placeable header: the picture's bounds in logical units and how many make an inch.
  w.u32(kPlaceableKey);
  w.u16(0);  // handle, always 0 in a file
  w.i16(0);
  w.i16(0);
  w.i16(image.width);
  w.i16(image.height);
  w.u16(kMetafileDotsPerInch);
  w.u32(0);  // reserved
  w.u16(placeable_checksum(out, 0));

  w.u32(kMemoryMetafileNineWordHeader);
  w.u16(kWmfVersion);
  w.u32(total_words);
  w.u16(0);  // no objects
  w.u32(stretch_words);  // the largest record
  w.u16(0);  // unused

  // Logical units are the bitmap's pixels. Parameters go in reverse order: y before x.
  for (const std::uint16_t function : {kSetWindowOrigin, kSetWindowExtent}) {
    w.u32(kWindowRecordWords);
    w.u16(function);
    w.i16(function == kSetWindowOrigin ? 0 : image.height);
    w.i16(function == kSetWindowOrigin ? 0 : image.width);
  }

  w.u32(stretch_words);
  w.u16(kStretchDib);
  w.u32(kSourceCopy);
  w.u16(kRgbColours);
  w.i16(image.height);  // source rectangle
  w.i16(image.width);
  w.i16(0);
  w.i16(0);
  w.i16(image.height);  // destination rectangle
  w.i16(image.width);
  w.i16(0);
  w.i16(0);
  append_dib_header(out, image);
  append_dib_bits(out, image);

  w.u32(kEofWords);
  w.u16(kEndOfFile);
  return out;
}

Expected<Bytes> encode_emf(const Image& image) {
  const DibLayout dib = dib_layout(image);
  const std::uint32_t stretch_size = kStretchDibitsFixedSize + dib.header_and_colours + dib.bits;
  const std::uint32_t total = kEmfHeaderSize + stretch_size + kEofSize;
  const std::int32_t right = image.width - 1;  // bounds and frame are inclusive
  const std::int32_t bottom = image.height - 1;

  Bytes out;
  out.reserve(total);
  LittleEndianWriter w(out);
  w.u32(kEmrHeader);
  w.u32(kEmfHeaderSize);
  rect(w, 0, 0, right, bottom);  // bounds, device units
  rect(w, 0, 0, hundredths_of_mm(image.width) - 1, hundredths_of_mm(image.height) - 1);  // frame
  w.u32(kEmfSignature);
  w.u32(kEmfVersion);
  w.u32(total);
  w.u32(3);  // records
  w.u16(1);  // handles: the reserved one only
  w.u16(0);  // reserved
  w.u32(0);  // no description
  w.u32(0);
  w.u32(0);  // no palette entries
  w.i32(kDevicePixels);
  w.i32(kDevicePixels);
  w.i32(kDeviceMillimetres);
  w.i32(kDeviceMillimetres);
  w.u32(0);  // no pixel format
  w.u32(0);
  w.u32(0);  // no OpenGL records
  w.i32(kDeviceMillimetres * 1000);  // micrometres
  w.i32(kDeviceMillimetres * 1000);

  w.u32(kEmrStretchDibits);
  w.u32(stretch_size);
  rect(w, 0, 0, right, bottom);
  w.i32(0);  // destination x, y
  w.i32(0);
  w.i32(0);  // source x, y, width, height
  w.i32(0);
  w.i32(image.width);
  w.i32(image.height);
  w.u32(kStretchDibitsFixedSize);  // the bitmap info follows the fixed part
  w.u32(dib.header_and_colours);
  w.u32(kStretchDibitsFixedSize + dib.header_and_colours);
  w.u32(dib.bits);
  w.u32(kRgbColours);
  w.u32(kSourceCopy);
  w.i32(image.width);  // destination width, height
  w.i32(image.height);
  append_dib_header(out, image);
  append_dib_bits(out, image);

  w.u32(kEmrEndOfFile);
  w.u32(kEofSize);
  w.u32(0);  // no palette entries
  w.u32(16);  // where they would start
  w.u32(kEofSize);
  return out;
}

}  // namespace imaging::detail
