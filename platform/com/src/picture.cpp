/*
 * Holds an enhanced metafile as raw bytes together with its size in 0.01 mm units.
 * `from_enhanced_metafile` checks the header fields and a positive size before building the
 * object. The getters copy fields out through `put`, which rejects null out pointers.
 */
#include "com/picture.h"

#include <string>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

namespace {

// The first record of every enhanced metafile is its header: record type 1
// (EMR_HEADER), and the signature " EMF" at byte 40; the header is at least 88 bytes.
constexpr std::size_t kHeaderSize = 88;
constexpr std::uint32_t kHeaderRecord = 1;
constexpr std::uint32_t kSignature = 0x464D4520;

// Assembles four bytes, least significant first. The caller must ensure `at + 3` is within the
// span; `is_enhanced_metafile` does this by checking the length before reading offsets 0 and 40.
std::uint32_t little_endian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

bool is_enhanced_metafile(std::span<const std::uint8_t> bytes) {
  // Only the length, the record type and the signature are examined.
  return bytes.size() >= kHeaderSize && little_endian32(bytes, 0) == kHeaderRecord &&
         little_endian32(bytes, 40) == kSignature;
}

// A null out pointer gives `E_POINTER`; otherwise the value is moved in. Because `value` is taken
// by value, `get_Bytes` copies the whole byte vector.
template <class T>
HRESULT put(T* out, T value) {
  if (!out) return E_POINTER;
  *out = std::move(value);
  return S_OK;
}

}  // namespace

Result<Ptr<Picture>> Picture::from_enhanced_metafile(std::vector<std::uint8_t> bytes, std::int32_t width,
                                                     std::int32_t height) {
  using R = Result<Ptr<Picture>>;
  if (!is_enhanced_metafile(bytes))
    return R::fail(report_error(E_INVALIDARG, "The picture data is not an enhanced metafile", "Picture", {}, 0,
                                IPicture::iid));
  // The size is checked after the format, so data that is not a metafile reports that error even
  // when the size is also bad.
  if (width <= 0 || height <= 0)
    return R::fail(report_error(E_INVALIDARG,
                                fmt::format("A picture needs a positive size, not {} x {} (0.01 mm)", width, height),
                                "Picture", {}, 0, IPicture::iid));
  return make<Picture>(Passkey{}, std::move(bytes), width, height);
}

// Reports `type()` narrowed to 16 bits.
HRESULT Picture::get_Type(std::int16_t* type) { return put(type, static_cast<std::int16_t>(this->type())); }
HRESULT Picture::get_Width(std::int32_t* himetric) { return put(himetric, width_); }
HRESULT Picture::get_Height(std::int32_t* himetric) { return put(himetric, height_); }
HRESULT Picture::get_Bytes(std::vector<std::uint8_t>* bytes) { return put(bytes, bytes_); }

}  // namespace com
