// The instrument's screen as a picture: fetched as a GIF, read by the imaging layer, and
// handed to the client as a picture holding an enhanced metafile or written to a file in
// the format the client chose. Every fetch also leaves the raw dump and the picture in six
// formats in the private scratch folder, for whoever wants to look; writing them never
// fails a request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/picture.h"
#include "com/variant.h"
#include "imaging/codec.h"
#include "server/coreparts47310.h"

namespace server {

// The image formats of the base type library. The value 8 (PNG) is ours: a name ending in
// ".png" gets a real PNG file.
enum class ImageFormat : std::int32_t {
  BMP = 0,
  GIF = 3,
  WMF = 4,
  EMF = 5,
  TIF = 6,
  JPG = 7,
  PNG = 8,
  ByExtension = 100,
};

struct ImageFormatRow {
  ImageFormat value;
  imaging::FileFormat file;
  std::string_view extension;  // lower case, with its dot
  int quality_factor;          // JPEG only: 2 best to 255 smallest
};

inline constexpr ImageFormatRow kImageFormats[] = {
    {ImageFormat::BMP, imaging::FileFormat::bmp, ".bmp", -1},
    {ImageFormat::GIF, imaging::FileFormat::gif, ".gif", -1},
    {ImageFormat::WMF, imaging::FileFormat::wmf, ".wmf", -1},
    {ImageFormat::EMF, imaging::FileFormat::emf, ".emf", -1},
    {ImageFormat::TIF, imaging::FileFormat::tiff, ".tif", -1},
    {ImageFormat::JPG, imaging::FileFormat::jpeg, ".jpg", 30},
    {ImageFormat::PNG, imaging::FileFormat::png, ".png", -1},
};

// The format a file name asks for: its extension (from the last dot of the file part,
// compared in lower case) when it is one of the table's, else BMP.
ImageFormat FormatOfFileName(std::string_view file_name) noexcept;
// The row of a format value; none for 100 and for values that are no format.
const ImageFormatRow* FindImageFormat(std::int32_t value) noexcept;

class ScreenImage47310 {
 public:
  // Screen dumps extend the I/O timeout by this much.
  static constexpr std::int32_t kExtraTimeout = 60000;

  explicit ScreenImage47310(CoreParts47310& parts) : parts_(parts) {}

  com::HRESULT GetScreenImage(std::int32_t format, com::Ptr<com::IPicture>* picture);
  com::HRESULT SaveScreenImage(const std::string& file_name, std::int32_t format);

  // The raw dump: the data bytes of the instrument's block, as an array of bytes. format
  // is accepted and not used.
  com::Variant QueryScreenImage(std::int32_t format, ResultVar& hr);
  // Reads the raw dump into a picture and writes the scratch files.
  imaging::Image ConvertImageToLeadToolsFormat(const com::Variant& raw, ResultVar& hr);

 private:
  // Writes one scratch file; a failure only goes to the server's log.
  void WriteScratch(std::string_view name, std::span<const std::uint8_t> bytes);

  CoreParts47310& parts_;
};

}  // namespace server
