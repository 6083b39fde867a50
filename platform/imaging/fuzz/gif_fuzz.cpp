// Runs arbitrary bytes through the GIF decoder, and every picture it accepts through the
// writers, which must take whatever the decoder lets through.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = imaging::decode_gif(std::span(data, size));
  if (!image) return 0;
  // Small pictures only: the writers' cost grows with the area, not their checks.
  if (static_cast<std::int64_t>(image->width) * image->height > 4096) return 0;
  for (const auto format : {imaging::FileFormat::bmp, imaging::FileFormat::wmf, imaging::FileFormat::emf,
                            imaging::FileFormat::png, imaging::FileFormat::gif})
    (void)imaging::encode(image.value(), format);
  return 0;
}
