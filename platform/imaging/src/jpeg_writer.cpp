// JPEG through libjpeg into memory, 24 bits per pixel. libjpeg's own error handler ends
// the process; the one here jumps back and the encoder returns a failure instead. Nothing
// with a destructor lives between the jump point and the calls that take it.
// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "writers.h"

namespace imaging::detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to this
  std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void ignore(j_common_ptr, int) {}

// Returns false when libjpeg reported an error; *buffer (malloc'ed by libjpeg) is the
// caller's to free either way.
bool compress(jpeg_compress_struct* jpeg, const Image& image, int quality, std::uint8_t* rgb_row,
              unsigned char** buffer, unsigned long* size) {
  auto* errors = reinterpret_cast<ErrorManager*>(jpeg->err);
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(jpeg);
  jpeg_mem_dest(jpeg, buffer, size);
  jpeg->image_width = static_cast<JDIMENSION>(image.width);
  jpeg->image_height = static_cast<JDIMENSION>(image.height);
  jpeg->input_components = 3;
  jpeg->in_color_space = JCS_RGB;
  jpeg_set_defaults(jpeg);
  jpeg_set_quality(jpeg, quality, TRUE);
  jpeg_start_compress(jpeg, TRUE);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* out = rgb_row;
    for (const std::uint8_t index : image.row(y)) {
      const Rgb& c = image.palette[index];
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
    }
    JSAMPROW row = rgb_row;
    jpeg_write_scanlines(jpeg, &row, 1);
  }
  jpeg_finish_compress(jpeg);
  return true;
}

}  // namespace

Expected<Bytes> encode_jpeg(const Image& image, int quality) {
  std::vector<std::uint8_t> rgb_row(static_cast<std::size_t>(image.width) * 3);
  jpeg_compress_struct jpeg{};
  ErrorManager errors{};
  jpeg.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = fail;
  errors.base.emit_message = ignore;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = compress(&jpeg, image, quality, rgb_row.data(), &buffer, &size);
  jpeg_destroy_compress(&jpeg);
  Expected<Bytes> result = fail(Code::write_failed);
  if (ok && buffer) result = Bytes(buffer, buffer + size);
  std::free(buffer);
  return result;
}

}  // namespace imaging::detail
