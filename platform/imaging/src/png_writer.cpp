// PNG through libpng into memory: 8-bit palette rows. libpng reports errors by a long
// jump; nothing with a destructor lives between the jump point and the calls that take it.
#include <png.h>

#include <csetjmp>

#include "writers.h"

namespace imaging::detail {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore(png_structp, png_const_charp) {}

// Returns false when libpng reported an error. png and info are freed by the caller.
bool write(png_structp png, png_infop info, const Image& image, const png_color* palette, png_bytepp rows,
           Bytes* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
  // Screen dumps are large areas of few colours: unfiltered rows at a fast level compress
  // them almost as well as the default, in a fraction of the time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

Expected<Bytes> encode_png(const Image& image) {
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> rows;
  for (std::int32_t y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(image.row(y).data()));
  Bytes out;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
  if (!png) return fail(Code::no_memory);
  png_infop info = png_create_info_struct(png);
  const bool ok = info && write(png, info, image, palette.data(), rows.data(), &out);
  png_destroy_write_struct(&png, &info);
  if (!ok) return fail(info ? Code::write_failed : Code::no_memory);
  return out;
}

}  // namespace imaging::detail
