// A picture file that a document or sheet takes in: its bytes, its format as the file's
// first bytes show it (never the name), and its natural size. The size comes from the
// header alone: pixels at 96 per inch for bitmaps (PNG, GIF, JPEG, BMP, TIFF), the bounds
// and units a metafile (WMF, EMF) declares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "com/result.h"

namespace office {

// The largest picture file taken in.
inline constexpr std::size_t kMaxPictureBytes = 64u << 20;
// English metric units: 914400 make an inch, 12700 a point.
inline constexpr std::int64_t kEmuPerInch = 914400;
inline constexpr std::int64_t kEmuPerPoint = 12700;

struct PictureFile {
  std::string bytes;
  std::string_view extension;  // of the part that holds it: "png", "wmf"
  std::string_view content_type;  // "image/png"
  std::int64_t width_emu = 0;
  std::int64_t height_emu = 0;
};

// E_INVALIDARG naming the file when it is no picture of a known format or its header
// gives no positive size; the read failures of a small regular file otherwise.
com::Result<PictureFile> read_picture_file(const std::filesystem::path& path);
// The same over bytes already read; name is for messages.
com::Result<PictureFile> identify_picture(std::string bytes, std::string_view name);

}  // namespace office
