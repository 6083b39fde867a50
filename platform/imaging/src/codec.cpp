/*
 * Checks the image once, then dispatches each format to its writer in detail; JPEG alone takes the
 * quality factor, after a range check and a mapping onto libjpeg's scale. save encodes first and
 * only then writes, so a bad image or factor never touches the file, and it maps the outcomes of
 * com::write_file_atomically onto the imaging codes.
 */
#include "imaging/codec.h"

#include "com/file_replacement.h"
#include "writers.h"

namespace imaging {

int libjpeg_quality(int quality_factor) {
  constexpr int kSteps = kSmallestQualityFactor - kBestQualityFactor;  // 253 steps onto 99
  // Adding kSteps / 2 rounds to nearest: factor 30 gives (28 * 99 + 126) / 253 = 11, so 89; factor
  // 255 gives 25173 / 253 = 99, so 1.
  return 100 - ((quality_factor - kBestQualityFactor) * 99 + kSteps / 2) / kSteps;
}

Expected<std::vector<std::uint8_t>> encode(const Image& image, FileFormat format, int quality_factor) {
  if (!is_valid(image)) return fail(Code::invalid_bitmap);
  switch (format) {
    case FileFormat::bmp: return detail::encode_bmp(image);
    case FileFormat::gif: return detail::encode_gif(image);
    case FileFormat::tiff: return detail::encode_tiff(image);
    case FileFormat::jpeg:
      // The range is checked first because outside it the mapping would leave libjpeg's 1 to 100.
      if (quality_factor < kBestQualityFactor || quality_factor > kSmallestQualityFactor)
        return fail(Code::invalid_quality_factor);
      return detail::encode_jpeg(image, libjpeg_quality(quality_factor));
    case FileFormat::png: return detail::encode_png(image);
    case FileFormat::wmf: return detail::encode_wmf(image);
    case FileFormat::emf: return detail::encode_emf(image);
  }
  // Reached only for a value outside the enumerators.
  return fail(Code::invalid_parameter);
}

Code save(const Image& image, const std::filesystem::path& path, FileFormat format, int quality_factor) {
  auto bytes = encode(image, format, quality_factor);
  if (!bytes) return bytes.error();
  int error = 0;
  switch (com::write_file_atomically(path, bytes.value(), com::Flush::to_disk, error)) {
    case com::FileWrite::ok: return Code::success;
    case com::FileWrite::no_file_name: return Code::invalid_file_name;
    case com::FileWrite::cannot_create: return Code::cannot_open;
    // cannot_write falls through to write_failed, as does any value outside the enumerators.
    case com::FileWrite::cannot_write: break;
  }
  return Code::write_failed;
}

}  // namespace imaging
