// Image files placed on sheets: read whole (bounded), their kind told by their first bytes
// rather than by their name, as the package must name each image's content type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "com/result.h"

namespace office {

// The largest image file a sheet takes.
inline constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

struct PictureFile {
  std::string extension;  // "png", "jpeg", "gif", "bmp", "tiff", "wmf", "emf"
  std::string bytes;
};

// Refuses what is no regular file, too large, or no image of a kind above.
com::Result<PictureFile> read_picture_file(const std::filesystem::path& path);
// The kind of image the bytes begin, or "" for none of the kinds above.
std::string_view picture_kind(std::string_view bytes);
std::string image_content_type(std::string_view extension);

}  // namespace office
