// Every format is read back by its own library (giflib, libtiff, libjpeg, libpng); the
// bitmap and metafile layouts are checked field by field here and by outside programs in
// readers_test.cpp.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "imaging/codec.h"
#include "test_images.h"

namespace imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes least significant first: 0x36 0x00 0x00 0x00 gives 54. There is no bounds
// check, so callers assert the size first.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// On failure it records a non-fatal failure with the error text and returns no bytes. The test
// keeps running, and its later size assertions then fail.
Bytes encoded(const Image& image, FileFormat format, int quality_factor = kDefaultQualityFactor) {
  auto bytes = encode(image, format, quality_factor);
  EXPECT_TRUE(bytes.ok()) << describe(bytes.error());
  return bytes ? std::move(bytes).value() : Bytes{};
}

struct Sizes {
  std::int32_t width;
  std::int32_t height;
};
// Odd widths need row padding in bitmaps; 1 x 1 is the smallest picture.
constexpr Sizes kSizes[] = {{37, 23}, {1, 1}, {64, 8}, {640, 480}};

// mkdtemp replaces the six X in the pattern buffer with a unique name and creates that directory.
// The destructor removes it with all its contents, even when an ASSERT leaves the test early.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imaging-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// UserData holds the byte vector and a read position. Each call copies at most the requested
// length, fewer near the end and 0 once all bytes are consumed, then advances the position.
int read_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<std::pair<const Bytes*, std::size_t>*>(gif->UserData);
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(length), source->first->size() - source->second);
  std::memcpy(out, source->first->data() + source->second, n);
  source->second += n;
  return static_cast<int>(n);
}

// The encoder writes an 8-bit global map (256 entries) even though the picture uses 16 colours.
// Only the first 16 entries and the first width * height raster bytes are compared.
TEST(writers_test, gif_is_read_back_by_giflib_with_a_256_colour_map) {
  for (const auto [width, height] : kSizes) {
    SCOPED_TRACE(width);
    const Image image = testing::sample_image(width, height);
    const Bytes bytes = encoded(image, FileFormat::gif);
    std::pair<const Bytes*, std::size_t> source{&bytes, 0};
    int error = 0;
    // source stays alive in the loop body until DGifCloseFile, because giflib keeps its address as
    // UserData.
    GifFileType* gif = DGifOpen(&source, read_memory, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SWidth, width);
    EXPECT_EQ(gif->SHeight, height);
    ASSERT_NE(gif->SColorMap, nullptr);
    EXPECT_EQ(gif->SColorMap->BitsPerPixel, 8);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      EXPECT_EQ((Rgb{c.Red, c.Green, c.Blue}), image.palette[i]);
    }
    const auto* raster = gif->SavedImages[0].RasterBits;
    EXPECT_EQ(Bytes(raster, raster + image.pixels.size()), image.pixels);
    DGifCloseFile(gif, &error);
  }
}

TEST(writers_test, tiff_is_read_back_by_libtiff_as_an_8_bit_palette_image) {
  TempFolder folder;
  for (const auto [width, height] : kSizes) {
    SCOPED_TRACE(width);
    const Image image = testing::sample_image(width, height);
    const auto path = folder.path() / "image.tif";
    // libtiff is opened by path here, so each size overwrites the same file.
    ASSERT_EQ(save(image, path, FileFormat::tiff), Code::success);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    EXPECT_EQ(w, static_cast<std::uint32_t>(width));
    EXPECT_EQ(h, static_cast<std::uint32_t>(height));
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue), 1);
    Bytes pixels;
    Bytes line(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    for (std::uint32_t y = 0; y < h; ++y) {
      ASSERT_EQ(TIFFReadScanline(tiff, line.data(), y, 0), 1);
      // Only the first width bytes of each scanline are the picture, one byte per pixel.
      pixels.insert(pixels.end(), line.begin(), line.begin() + width);
    }
    EXPECT_EQ(pixels, image.pixels);
    // The TIFF colour map holds 16 bits per channel, and >> 8 keeps the high byte. An 8-bit value
    // of 200, stored either as 51400 (x257) or as 51200 (<<8), reads back as 200.
    for (std::size_t i = 0; i < image.palette.size(); ++i)
      EXPECT_EQ((Rgb{static_cast<std::uint8_t>(red[i] >> 8), static_cast<std::uint8_t>(green[i] >> 8),
                     static_cast<std::uint8_t>(blue[i] >> 8)}),
                image.palette[i]);
    TIFFClose(tiff);
  }
}

struct DecodedJpeg {
  std::int32_t width = 0;
  std::int32_t height = 0;
  int components = 0;
  Bytes rgb;
};

// On a bad header it returns width 0 and no bytes. The default libjpeg error manager exits the
// process on fatal errors rather than returning.
DecodedJpeg decode_jpeg(const Bytes& bytes) {
  jpeg_decompress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()));
  DecodedJpeg out;
  if (jpeg_read_header(&jpeg, TRUE) == JPEG_HEADER_OK) {
    jpeg_start_decompress(&jpeg);
    out.width = static_cast<std::int32_t>(jpeg.output_width);
    out.height = static_cast<std::int32_t>(jpeg.output_height);
    out.components = jpeg.num_components;
    // Sized from output_components, but components reports num_components of the file. Rows are
    // appended top first, so rgb lines up with rgb_of.
    Bytes row(static_cast<std::size_t>(jpeg.output_width * jpeg.output_components));
    while (jpeg.output_scanline < jpeg.output_height) {
      JSAMPROW rows[] = {row.data()};
      jpeg_read_scanlines(&jpeg, rows, 1);
      out.rgb.insert(out.rgb.end(), row.begin(), row.end());
    }
    jpeg_finish_decompress(&jpeg);
  }
  jpeg_destroy_decompress(&jpeg);
  return out;
}

// The mean absolute difference per byte; b must be at least as long as a. An empty a gives 0/0,
// NaN, which fails any EXPECT_LT.
double mean_error(const Bytes& a, const Bytes& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

TEST(writers_test, jpeg_is_read_back_by_libjpeg_as_24_bit_colour_close_to_the_picture) {
  for (const auto [width, height] : kSizes) {
    SCOPED_TRACE(width);
    // Blocks of 16 pixels, so that colour subsampling blurs only their edges.
    const Image image = testing::sample_image(width, height, 16);
    const DecodedJpeg jpeg = decode_jpeg(encoded(image, FileFormat::jpeg));
    EXPECT_EQ(jpeg.width, width);
    EXPECT_EQ(jpeg.height, height);
    EXPECT_EQ(jpeg.components, 3);
    ASSERT_EQ(jpeg.rgb.size(), testing::rgb_of(image).size());
    // A bound of 6 allows an average error of 6 of 255 per channel, enough for block edges blurred
    // by compression.
    EXPECT_LT(mean_error(jpeg.rgb, testing::rgb_of(image)), 6.0);
  }
}

// Factors 2 to 255 are accepted: 2 maps to libjpeg quality 100, 30 to 89 and 255 to 1. A larger
// factor must give a smaller file, and a smaller factor less error.
TEST(writers_test, jpeg_quality_factor_runs_from_best_at_2_to_smallest_at_255) {
  EXPECT_EQ(libjpeg_quality(2), 100);
  EXPECT_EQ(libjpeg_quality(30), 89);
  EXPECT_EQ(libjpeg_quality(255), 1);
  const Image image = testing::sample_image(200, 120);
  const Bytes best = encoded(image, FileFormat::jpeg, 2);
  const Bytes usual = encoded(image, FileFormat::jpeg, 30);
  const Bytes smallest = encoded(image, FileFormat::jpeg, 255);
  EXPECT_GT(best.size(), usual.size());
  EXPECT_GT(usual.size(), smallest.size());
  const auto rgb = testing::rgb_of(image);
  EXPECT_LT(mean_error(decode_jpeg(best).rgb, rgb), mean_error(decode_jpeg(smallest).rgb, rgb));
  // -1, 0 and 1 lie below the accepted range and 256 above it; each must be refused with the same
  // text.
  for (const int factor : {-1, 0, 1, 256}) {
    SCOPED_TRACE(factor);
    const auto refused = encode(image, FileFormat::jpeg, factor);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(describe(refused.error()), "Invalid QFactor specified");
  }
  // The factor means nothing to the other formats.
  EXPECT_TRUE(encode(image, FileFormat::png, -1).ok());
}

TEST(writers_test, png_is_read_back_by_libpng_as_an_8_bit_palette_image) {
  for (const auto [width, height] : kSizes) {
    SCOPED_TRACE(width);
    const Image image = testing::sample_image(width, height);
    const Bytes bytes = encoded(image, FileFormat::png);
    ASSERT_GT(bytes.size(), 26u);
    // The 8-byte signature, then the IHDR length, type, width and height (4 bytes each), put the
    // bit depth at byte 24 and the colour type at byte 25.
    EXPECT_EQ(bytes[24], 8);  // IHDR bit depth
    EXPECT_EQ(bytes[25], 3);  // IHDR colour type: palette
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()), 0) << png.message;
    // PNG_FORMAT_RGB makes libpng expand palette indices to RGB, and a row stride of 0 means
    // tightly packed rows.
    png.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(height));
    EXPECT_EQ(rgb, testing::rgb_of(image));
  }
}

TEST(writers_test, bmp_holds_8_bit_rows_bottom_up_padded_to_4_bytes) {
  const Image image = testing::sample_image(37, 23);
  const Bytes bmp = encoded(image, FileFormat::bmp);
  // Bitmap rows are padded to multiples of 4 bytes, so 37 becomes 40.
  const std::uint32_t stride = 40;  // 37 rounded up
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(le32(bmp, 2), bmp.size());
  const std::uint32_t offset = le32(bmp, 10);
  // A 14-byte file header, a 40-byte info header and 16 four-byte colour entries give 118. The
  // expected file size is 118 + 40 * 23 = 1038.
  EXPECT_EQ(offset, 14u + 40u + 16u * 4u);
  EXPECT_EQ(le32(bmp, 18), 37u);
  EXPECT_EQ(le32(bmp, 22), 23u);
  EXPECT_EQ(le16(bmp, 28), 8);
  EXPECT_EQ(le32(bmp, 46), 16u);  // colours used
  ASSERT_EQ(bmp.size(), offset + stride * 23);
  for (std::int32_t y = 0; y < 23; ++y) {
    // Rows are stored bottom-up: picture row 0 is the last stored row, at (22 - 0) * 40 past the
    // offset.
    const auto row = bmp.begin() + offset + (22 - y) * stride;
    EXPECT_TRUE(std::equal(row, row + 37, image.row(y).begin()));
    EXPECT_TRUE(std::all_of(row + 37, row + 40, [](std::uint8_t b) { return b == 0; }));
  }
  // The colour table is blue, green, red, 0.
  EXPECT_EQ(bmp[54 + 4 * 5 + 0], image.palette[5].b);
  EXPECT_EQ(bmp[54 + 4 * 5 + 2], image.palette[5].r);
}

TEST(writers_test, wmf_is_placeable_with_a_memory_metafile_header_and_one_stretch_dib_record) {
  const Image image = testing::sample_image(37, 23);
  const Bytes wmf = encoded(image, FileFormat::wmf);
  ASSERT_GT(wmf.size(), 40u);
  // The placeable header takes 22 bytes. It holds the key, a bounding box whose right and bottom
  // sit at 10 and 12, the units per inch at 14, and at 20 the XOR of its first ten 16-bit words.
  EXPECT_EQ(le32(wmf, 0), 0x9AC6CDD7u);
  EXPECT_EQ(le16(wmf, 10), 37);  // bounding box right
  EXPECT_EQ(le16(wmf, 12), 23);  // and bottom
  EXPECT_EQ(le16(wmf, 14), kMetafileDotsPerInch);
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 10; ++i) checksum ^= le16(wmf, 2 * i);
  EXPECT_EQ(le16(wmf, 20), checksum);
  // Read as one little-endian word, this holds the memory metafile type 1 and a header size of 9
  // words. The 18-byte header places the size in words at 28 and the largest record at 34.
  EXPECT_EQ(le32(wmf, 22), 0x00090001u);
  EXPECT_EQ(le32(wmf, 28) * 2, wmf.size() - 22);  // size in words, after the placeable header
  // Walk the records: each size in words leads to the next; the last is end-of-file.
  std::vector<std::uint16_t> functions;
  std::uint32_t largest = 0;
  // Records start at 40, each with a size in words and then a function. Requiring at least 3 words
  // keeps the walk advancing, and the end-of-file record must end exactly at the last byte.
  for (std::size_t at = 22 + 18; at + 6 <= wmf.size();) {
    const std::uint32_t words = le32(wmf, at);
    ASSERT_GE(words, 3u);
    largest = std::max(largest, words);
    functions.push_back(le16(wmf, at + 4));
    at += 2 * std::size_t{words};
    if (functions.back() == 0) {
      EXPECT_EQ(at, wmf.size());
    }
  }
  EXPECT_EQ(functions, (std::vector<std::uint16_t>{0x020B, 0x020C, 0x0F43, 0x0000}));
  EXPECT_EQ(le32(wmf, 34), largest);
}

TEST(writers_test, emf_has_a_header_one_stretch_dibits_record_and_end_of_file) {
  const Image image = testing::sample_image(640, 480);
  const Bytes emf = encoded(image, FileFormat::emf);
  ASSERT_GT(emf.size(), 108u);
  EXPECT_EQ(le32(emf, 0), 1u);
  EXPECT_EQ(le32(emf, 40), 0x464D4520u);
  EXPECT_EQ(le32(emf, 48), emf.size());
  EXPECT_EQ(le32(emf, 52), 3u);  // records
  // 640 pixels at 96 per inch in hundredths of a millimetre: 2540 * 640 / 96 = 16933 by integer
  // division. The frame is inclusive, so 16932.
  EXPECT_EQ(le32(emf, 32), 2540u * 640 / 96 - 1);  // frame right, 0.01 mm, inclusive
  // Same pixels per millimetre across and down, and both the screen's resolution.
  const auto device_x = le32(emf, 72), device_y = le32(emf, 76), mm_x = le32(emf, 80), mm_y = le32(emf, 84);
  // Cross-multiplying in 64 bits compares pixels per millimetre across and down without fractions
  // or overflow.
  EXPECT_EQ(std::uint64_t{device_x} * mm_y, std::uint64_t{device_y} * mm_x);
  EXPECT_EQ(device_x * 254, mm_x * 10 * kMetafileDotsPerInch);
  std::vector<std::uint32_t> types;
  // Each record starts with its type and its size in bytes. A size that is a multiple of 4 and at
  // least 8 keeps the walk aligned and always advancing.
  for (std::size_t at = 0; at + 8 <= emf.size();) {
    types.push_back(le32(emf, at));
    const std::uint32_t size = le32(emf, at + 4);
    ASSERT_EQ(size % 4, 0u);
    ASSERT_GE(size, 8u);
    if (types.back() == 81) {
      EXPECT_EQ(le32(emf, at + 48), 80u);                          // bitmap info right after the record's fields
      EXPECT_EQ(le32(emf, at + 56) + le32(emf, at + 60), size);    // bits end the record
      // One byte per pixel, and 640 is already a multiple of 4, so there is no row padding: 307200
      // bytes.
      EXPECT_EQ(le32(emf, at + 60), 640u * 480u);
    }
    at += size;
  }
  EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 81, 14}));
}

// Five defects: no palette, index 16 past a 16-colour palette, one pixel short of width * height,
// a width past kMaxSide, and an empty Image. Each must give the same error in all seven formats.
TEST(writers_test, refuses_an_image_that_is_not_whole) {
  Image no_palette = testing::sample_image();
  no_palette.palette.clear();
  Image stray_pixel = testing::sample_image();
  stray_pixel.pixels[17] = 16;
  Image short_pixels = testing::sample_image();
  short_pixels.pixels.pop_back();
  Image too_wide = testing::sample_image(1, 1);
  too_wide.width = kMaxSide + 1;
  const Image empty;
  for (const Image* image : std::initializer_list<const Image*>{&no_palette, &stray_pixel, &short_pixels, &too_wide, &empty}) {
    for (const auto format : {FileFormat::bmp, FileFormat::gif, FileFormat::tiff, FileFormat::jpeg, FileFormat::png,
                              FileFormat::wmf, FileFormat::emf}) {
      const auto bytes = encode(*image, format);
      ASSERT_FALSE(bytes.ok());
      EXPECT_EQ(describe(bytes.error()), "Invalid bitmap handle");
    }
  }
}

// describe takes Code values as well as raw numbers. -3 has its own text, while -17 and 0 fall
// back to the undocumented text.
TEST(writers_test, result_texts_are_those_clients_have_always_seen) {
  EXPECT_EQ(describe(Code::invalid_format), "Invalid file format");
  EXPECT_EQ(describe(Code::cannot_open), "Not able to open file");
  EXPECT_EQ(describe(-3), "Not enough memory available");
  EXPECT_EQ(describe(-17), "Undocumented error code.");
  EXPECT_EQ(describe(0), "Undocumented error code.");
}

}  // namespace
}  // namespace imaging
