#include "picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/regular_file.h"

namespace office {
namespace {

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

struct Kind {
  std::string_view extension;
  std::string_view content_type;
};
constexpr Kind kKinds[] = {{"png", "image/png"},   {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"bmp", "image/bmp"},
                           {"tiff", "image/tiff"}, {"wmf", "image/x-wmf"}, {"emf", "image/x-emf"}};

}  // namespace

std::string_view picture_kind(std::string_view b) {
  auto starts = [&](std::string_view magic) { return b.starts_with(magic); };
  using namespace std::string_view_literals;
  if (starts("\x89PNG\r\n\x1a\n"sv)) return "png";
  if (starts("\xFF\xD8\xFF"sv)) return "jpeg";
  if (starts("GIF87a"sv) || starts("GIF89a"sv)) return "gif";
  if (starts("BM"sv) && b.size() > 14) return "bmp";
  if (starts("II*\0"sv) || starts("MM\0*"sv)) return "tiff";
  // A placeable metafile, or a plain one: type 1 or 2 with a header of 9 words.
  if (starts("\xD7\xCD\xC6\x9A"sv) || starts("\x01\x00\x09\x00"sv) || starts("\x02\x00\x09\x00"sv)) return "wmf";
  if (starts("\x01\x00\x00\x00"sv) && b.size() > 44 && b.substr(40, 4) == " EMF") return "emf";
  return {};
}

std::string image_content_type(std::string_view extension) {
  for (const Kind& k : kKinds)
    if (k.extension == extension) return std::string(k.content_type);
  return "application/octet-stream";
}

com::Result<PictureFile> read_picture_file(const std::filesystem::path& path) {
  using R = com::Result<PictureFile>;
  int err = 0;
  int fd = com::open_regular_file(path, O_RDONLY, 0, err);
  if (fd < 0)
    return R::fail(fail(err == com::kNotRegularFile ? fmt::format("{} is not a regular file", path)
                                                     : fmt::format("cannot open {}: {}", path, com::open_regular_file_error(err))));
  struct stat info {};
  std::string bytes;
  bool too_large = ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kMaxPictureBytes;
  ssize_t n = 0;
  if (!too_large) {
    // One byte more than allowed shows a file that grew while it was read.
    bytes.resize(kMaxPictureBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size() && ((n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0 || (n < 0 && errno == EINTR)))
      if (n > 0) got += static_cast<std::size_t>(n);
    bytes.resize(got);
    too_large = got > kMaxPictureBytes;
  }
  int read_errno = errno;
  ::close(fd);
  if (too_large) return R::fail(fail(fmt::format("{} is larger than the {} bytes a picture may have", path, kMaxPictureBytes)));
  if (n < 0) return R::fail(fail(fmt::format("cannot read {}: {}", path, std::strerror(read_errno))));
  std::string_view kind = picture_kind(bytes);
  if (kind.empty())
    return R::fail(fail(fmt::format("{} is no picture (PNG, JPEG, GIF, BMP, TIFF, WMF or EMF)", path)));
  return PictureFile{std::string(kind), std::move(bytes)};
}

}  // namespace office
