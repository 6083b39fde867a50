/*
 * Recognises a picture by its leading bytes and reads its natural width and height in EMU from the
 * header, without decoding pixels. identify tests the signatures in a fixed order and calls the
 * matching size reader. Every read goes through Reader, so truncated input gives nullopt instead
 * of reading past the end. identify_picture turns an unknown format, or a size that is missing,
 * nonpositive or too large, into E_INVALIDARG. read_picture_file first reads at most
 * kMaxPictureBytes from disk.
 */
#include "picture_file.h"

#include <optional>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "files.h"

namespace office {
namespace {

constexpr std::int64_t kPixelsPerInch = 96;
// An inch is 2540 hundredths of a millimetre, and 914400 / 2540 = 360.
constexpr std::int64_t kEmuPerHundredthMillimetre = 360;

struct Size {
  std::int64_t width = 0;  // EMU
  std::int64_t height = 0;
};

// Bounded little- and big-endian reads: nullopt past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  std::optional<std::uint32_t> le(std::size_t at, int n) const { return read(at, n, false); }
  std::optional<std::uint32_t> be(std::size_t at, int n) const { return read(at, n, true); }
  std::optional<std::int32_t> le_signed(std::size_t at, int n) const {
    auto v = le(at, n);
    if (!v) return std::nullopt;
    if (n == 2) return static_cast<std::int16_t>(*v);
    return static_cast<std::int32_t>(*v);
  }
  bool starts(std::string_view magic, std::size_t at = 0) const {
    return b_.size() >= at + magic.size() && b_.substr(at, magic.size()) == magic;
  }
  std::size_t size() const { return b_.size(); }

 private:
  std::optional<std::uint32_t> read(std::size_t at, int n, bool big) const {
    // Tests at against the size before subtracting, so at + n cannot overflow.
    if (at > b_.size() || b_.size() - at < static_cast<std::size_t>(n)) return std::nullopt;
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) {
      // Little-endian takes the bytes from the highest address down, so bytes 01 02 read with le
      // give 0x0201.
      auto byte = static_cast<std::uint8_t>(b_[at + static_cast<std::size_t>(big ? k : n - 1 - k)]);
      v = (v << 8) | byte;
    }
    return v;
  }
  std::string_view b_;
};

std::optional<Size> pixels(std::optional<std::int64_t> w, std::optional<std::int64_t> h) {
  if (!w || !h) return std::nullopt;
  // 100 pixels give 100 × 914400 / 96 = 952500 EMU.
  return Size{*w * kEmuPerInch / kPixelsPerInch, *h * kEmuPerInch / kPixelsPerInch};
}

std::optional<Size> png_size(const Reader& r) {
  // The IHDR chunk follows the 8-byte signature and its 4-byte length; its width and height are
  // big-endian at offsets 16 and 20.
  if (!r.starts("IHDR", 12)) return std::nullopt;
  return pixels(r.be(16, 4), r.be(20, 4));
}

std::optional<Size> gif_size(const Reader& r) { return pixels(r.le(6, 2), r.le(8, 2)); }

std::optional<Size> bmp_size(const Reader& r) {
  auto w = r.le_signed(18, 4);
  auto h = r.le_signed(22, 4);
  if (!w || !h) return std::nullopt;
  return pixels(*w, *h < 0 ? -std::int64_t{*h} : *h);  // a negative height stores rows top first
}

std::optional<Size> jpeg_size(const Reader& r) {
  std::size_t at = 2;
  while (auto marker = r.be(at, 2)) {
    // Every segment must begin with a 0xFF byte.
    if ((*marker & 0xFF00) != 0xFF00) return std::nullopt;
    std::uint32_t code = *marker & 0xFF;
    if (code == 0xFF) {  // fill byte
      // Moves on by one byte, so the next read starts at the second 0xFF.
      ++at;
      continue;
    }
    // Frame headers are the markers C0 to CF except C4, C8 and CC, which mark other kinds of
    // segment.
    bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    // After the marker, length and precision, the frame header holds the height at +5 and the
    // width at +7.
    if (frame) return pixels(r.be(at + 7, 2), r.be(at + 5, 2));
    auto length = r.be(at + 2, 2);
    if (!length || *length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker's: at 2 with length 16 moves to 20.
    at += 2 + *length;
  }
  return std::nullopt;
}

std::optional<Size> tiff_size(const Reader& r, bool big) {
  auto value = [&](std::size_t at, int n) { return big ? r.be(at, n) : r.le(at, n); };
  auto ifd = value(4, 4);
  if (!ifd) return std::nullopt;
  auto count = value(*ifd, 2);
  if (!count) return std::nullopt;
  std::optional<std::int64_t> w, h;
  // Entries are 12 bytes each (tag, type, count, value); the 4096 cap bounds the loop when the
  // count is corrupt.
  for (std::uint32_t i = 0; i < *count && i < 4096; ++i) {
    std::size_t entry = *ifd + 2 + std::size_t{i} * 12;
    auto tag = value(entry, 2);
    auto type = value(entry + 2, 2);
    if (!tag || !type) return std::nullopt;
    // Only SHORT (3) and LONG (4) values are read, each from the start of the value field, which
    // suits both byte orders.
    std::optional<std::uint32_t> v = *type == 3 ? value(entry + 8, 2) : *type == 4 ? value(entry + 8, 4) : std::nullopt;
    if (*tag == 256 && v) w = *v;
    if (*tag == 257 && v) h = *v;
  }
  return pixels(w, h);
}

std::optional<Size> wmf_size(const Reader& r) {
  auto left = r.le_signed(6, 2), top = r.le_signed(8, 2), right = r.le_signed(10, 2), bottom = r.le_signed(12, 2);
  auto inch = r.le(14, 2);
  if (!left || !top || !right || !bottom || !inch || *inch == 0) return std::nullopt;
  // A box from 0 to 1440 at 1440 units per inch gives 914400 EMU.
  return Size{(std::int64_t{*right} - *left) * kEmuPerInch / *inch,
              (std::int64_t{*bottom} - *top) * kEmuPerInch / *inch};
}

std::optional<Size> emf_size(const Reader& r) {
  // The frame rectangle, in hundredths of a millimetre, follows the record type, the record size
  // and the bounds rectangle.
  auto left = r.le_signed(24, 4), top = r.le_signed(28, 4), right = r.le_signed(32, 4), bottom = r.le_signed(36, 4);
  if (!left || !top || !right || !bottom) return std::nullopt;
  return Size{(std::int64_t{*right} - *left) * kEmuPerHundredthMillimetre,
              (std::int64_t{*bottom} - *top) * kEmuPerHundredthMillimetre};
}

struct Format {
  std::string_view extension;
  std::string_view content_type;
  std::optional<Size> size;
};

// A format is returned even when its size is nullopt, so the error message can name the format.
std::optional<Format> identify(const Reader& r) {
  if (r.starts("\x89PNG\r\n\x1a\n")) return Format{"png", "image/png", png_size(r)};
  if (r.starts("GIF87a") || r.starts("GIF89a")) return Format{"gif", "image/gif", gif_size(r)};
  if (r.starts("\xFF\xD8")) return Format{"jpeg", "image/jpeg", jpeg_size(r)};
  if (r.starts("BM")) return Format{"bmp", "image/bmp", bmp_size(r)};
  if (r.starts(std::string_view("II*\0", 4))) return Format{"tiff", "image/tiff", tiff_size(r, false)};
  if (r.starts(std::string_view("MM\0*", 4))) return Format{"tiff", "image/tiff", tiff_size(r, true)};
  if (r.le(0, 4) == 0x9AC6CDD7u) return Format{"wmf", "image/x-wmf", wmf_size(r)};
  if (r.le(0, 4) == 1u && r.starts(" EMF", 40)) return Format{"emf", "image/x-emf", emf_size(r)};
  return std::nullopt;
}

}  // namespace

com::Result<PictureFile> identify_picture(std::string bytes, std::string_view name) {
  using R = com::Result<PictureFile>;
  Reader reader(bytes);
  auto format = identify(reader);
  if (!format)
    return R::fail(com::report_error(
        com::E_INVALIDARG,
        fmt::format("{} is no picture of a known format (PNG, GIF, JPEG, BMP, TIFF, WMF, EMF)", name), "office"));
  // Sides beyond 2^20 pixels (about 28 m) come from a damaged or hostile header.
  constexpr std::int64_t kMaxSide = (std::int64_t{1} << 20) * kEmuPerInch / kPixelsPerInch;
  // The limit is 1048576 × 9525 = 9987686400 EMU and applies to metafile sizes as well; a WMF or
  // EMF whose right or bottom lies before its left or top fails here.
  if (!format->size || format->size->width <= 0 || format->size->height <= 0 || format->size->width > kMaxSide ||
      format->size->height > kMaxSide)
    return R::fail(com::report_error(
        com::E_INVALIDARG, fmt::format("{} is a {} picture whose header gives no usable size", name, format->extension),
        "office"));
  // The Reader's view into bytes is not used after the move; extension and content_type view
  // string literals.
  return PictureFile{std::move(bytes), format->extension, format->content_type, format->size->width,
                     format->size->height};
}

com::Result<PictureFile> read_picture_file(const std::filesystem::path& path) {
  auto bytes = read_small_file(path, kMaxPictureBytes, "picture file");
  if (!bytes) return com::Result<PictureFile>::fail(bytes.hr());
  return identify_picture(std::move(*bytes), path.string());
}

}  // namespace office
