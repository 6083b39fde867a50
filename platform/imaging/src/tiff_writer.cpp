// TIFF through libtiff into memory: one strip of uncompressed palette rows. libtiff's
// messages go to a handler of this file instead of the process's standard error.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "writers.h"

namespace imaging::detail {
namespace {

// A seekable byte stream over a vector, as libtiff writes: it may seek back to patch
// directory offsets, and past the end to leave gaps that read as zeros.
struct Stream {
  Bytes bytes;
  std::uint64_t at = 0;
};

Stream& stream(thandle_t handle) { return *static_cast<Stream*>(handle); }

tmsize_t read_stream(thandle_t handle, void* out, tmsize_t size) {
  Stream& s = stream(handle);
  if (size < 0 || s.at >= s.bytes.size()) return 0;
  const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), s.bytes.size() - s.at);
  std::memcpy(out, s.bytes.data() + s.at, count);
  s.at += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t write_stream(thandle_t handle, void* data, tmsize_t size) {
  Stream& s = stream(handle);
  if (size < 0) return -1;
  const auto end = s.at + static_cast<std::uint64_t>(size);
  if (end > s.bytes.size()) s.bytes.resize(end);
  std::memcpy(s.bytes.data() + s.at, data, static_cast<std::size_t>(size));
  s.at = end;
  return size;
}

toff_t seek_stream(thandle_t handle, toff_t offset, int whence) {
  Stream& s = stream(handle);
  const std::int64_t base = whence == SEEK_CUR ? static_cast<std::int64_t>(s.at)
                            : whence == SEEK_END ? static_cast<std::int64_t>(s.bytes.size())
                                                 : 0;
  const std::int64_t to = base + static_cast<std::int64_t>(offset);
  if (to < 0) return static_cast<toff_t>(-1);
  s.at = static_cast<std::uint64_t>(to);
  return s.at;
}

int close_stream(thandle_t) { return 0; }
toff_t size_stream(thandle_t handle) { return stream(handle).bytes.size(); }
int map_stream(thandle_t, void**, toff_t*) { return 0; }
void unmap_stream(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

bool write_directory(TIFF* tiff, const Image& image) {
  // A palette TIFF of 8 bits holds 256 entries of 16-bit components.
  std::vector<std::uint16_t> red(256, 0);
  std::vector<std::uint16_t> green(256, 0);
  std::vector<std::uint16_t> blue(256, 0);
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    red[i] = static_cast<std::uint16_t>(image.palette[i].r * 257);
    green[i] = static_cast<std::uint16_t>(image.palette[i].g * 257);
    blue[i] = static_cast<std::uint16_t>(image.palette[i].b * 257);
  }
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  for (std::int32_t y = 0; ok && y < image.height; ++y) {
    const auto row = image.row(y);
    ok = TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(row.data()), static_cast<std::uint32_t>(y), 0) == 1;
  }
  return ok;
}

}  // namespace

Expected<Bytes> encode_tiff(const Image& image) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return fail(Code::no_memory);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
  Stream out;
  TIFF* tiff = TIFFClientOpenExt("memory", "w", &out, read_stream, write_stream, seek_stream, close_stream,
                                 size_stream, map_stream, unmap_stream, options.get());
  if (!tiff) return fail(Code::no_memory);
  const bool ok = write_directory(tiff, image);
  // Closing writes the directory whatever happened before; its failure is a failed write.
  const bool flushed = ok && TIFFFlush(tiff) == 1;
  TIFFClose(tiff);
  if (!flushed) return fail(Code::write_failed);
  return std::move(out.bytes);
}

}  // namespace imaging::detail
