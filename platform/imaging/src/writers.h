// The encoder of each file format; codec.cpp checks the image before calling one.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace imaging::detail {

using Bytes = std::vector<std::uint8_t>;

Expected<Bytes> encode_bmp(const Image& image);
Expected<Bytes> encode_gif(const Image& image);
Expected<Bytes> encode_tiff(const Image& image);
Expected<Bytes> encode_jpeg(const Image& image, int libjpeg_quality);
Expected<Bytes> encode_png(const Image& image);
Expected<Bytes> encode_wmf(const Image& image);
Expected<Bytes> encode_emf(const Image& image);

}  // namespace imaging::detail
