// Picture objects: what a screen image is handed out as, one counted reference per
// receiver. A picture holds an enhanced metafile and its size.
//
// Sizes are in HIMETRIC units (0.01 mm), as picture objects have always measured them,
// so that a picture keeps its physical size whatever the resolution of the screen or
// document it is placed in.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/result.h"
#include "com/unknown.h"

namespace com {

// Picture types by their OLE numbers (PICTYPE_*).
enum class PictureType : std::int16_t {
  uninitialized = -1,
  none = 0,
  bitmap = 1,
  metafile = 2,
  icon = 3,
  enhanced_metafile = 4,
};

struct IPicture : IUnknown {
  static constexpr Guid iid = Guid::literal("{FD6AA6EE-CAC2-4C74-A124-AEC7E796E386}");
  using base = IUnknown;
  virtual HRESULT get_Type(std::int16_t* type) = 0;
  virtual HRESULT get_Width(std::int32_t* himetric) = 0;
  virtual HRESULT get_Height(std::int32_t* himetric) = 0;
  // A copy of the picture's file bytes (an enhanced metafile).
  virtual HRESULT get_Bytes(std::vector<std::uint8_t>* bytes) = 0;
};

// A length in pixels at a resolution in dots per inch, in HIMETRIC, rounded to nearest.
constexpr std::int32_t himetric_from_pixels(std::int32_t pixels, std::int32_t dpi) {
  return static_cast<std::int32_t>((std::int64_t{pixels} * 2540 + dpi / 2) / dpi);
}

class Picture final : public Object<IPicture> {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // E_INVALIDARG, with a description, unless bytes hold an enhanced metafile header
  // and both sizes are positive.
  static Result<Ptr<Picture>> from_enhanced_metafile(std::vector<std::uint8_t> bytes, std::int32_t width,
                                                     std::int32_t height);

  Picture(Passkey, std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height)
      : bytes_(std::move(bytes)), width_(width), height_(height) {}

  PictureType type() const { return PictureType::enhanced_metafile; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  HRESULT get_Type(std::int16_t* type) override;
  HRESULT get_Width(std::int32_t* himetric) override;
  HRESULT get_Height(std::int32_t* himetric) override;
  HRESULT get_Bytes(std::vector<std::uint8_t>* bytes) override;

 private:
  const std::vector<std::uint8_t> bytes_;
  const std::int32_t width_;
  const std::int32_t height_;
};

}  // namespace com
