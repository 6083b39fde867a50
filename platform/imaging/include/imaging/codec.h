// Reading the instrument's GIF screen dump and writing an image in the file formats that
// clients ask for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace imaging {

// The depth of each format is fixed: JPEG holds 24 bits per pixel, every other format
// 8 bits per pixel with the image's palette.
enum class FileFormat {
  bmp,   // Windows bitmap, rows padded to 4 bytes
  gif,
  tiff,  // uncompressed, palette
  jpeg,
  png,   // palette
  wmf,   // placeable Windows metafile holding the picture in one stretch-DIB record
  emf,   // enhanced metafile holding the picture in one stretch-DIB-bits record
};

// The JPEG quality factor runs from 2 (best quality, largest file) to 255 (smallest
// file); 30 is a fairly high quality. It maps linearly onto libjpeg's quality scale:
// 2 gives 100, 255 gives 1, 30 gives 89. Other formats ignore the factor.
inline constexpr int kBestQualityFactor = 2;
inline constexpr int kSmallestQualityFactor = 255;
inline constexpr int kDefaultQualityFactor = 30;
int libjpeg_quality(int quality_factor);

// Metafiles place the picture at this resolution: one pixel is 1/96 inch.
inline constexpr int kMetafileDotsPerInch = 96;

// Decodes the first image of a GIF held in memory. The bytes come from outside: invalid_format
// unless the image lies inside the logical screen, a colour map applies to it and every
// pixel names one of its colours; invalid_size when the screen exceeds the bounds of
// image.h (checked before anything of that size is allocated).
Expected<Image> decode_gif(std::span<const std::uint8_t> bytes);

// The file's bytes. invalid_bitmap for an image that is not is_valid; invalid_quality_factor
// for a JPEG factor outside 2 to 255.
Expected<std::vector<std::uint8_t>> encode(const Image& image, FileFormat format,
                                           int quality_factor = kDefaultQualityFactor);

// Encodes and writes the file whole or not at all (com::write_file_atomically): invalid_file_name
// for a path without a file name, cannot_open when the folder is missing or the name holds no
// regular file, write_failed when writing or renaming failed.
Code save(const Image& image, const std::filesystem::path& path, FileFormat format,
          int quality_factor = kDefaultQualityFactor);

}  // namespace imaging
