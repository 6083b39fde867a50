/*
 * Fetches the instrument's screen as a block of bytes, decodes it as a GIF and either turns it
 * into an in-memory picture or saves it to a file in a chosen format. QueryScreenImage picks the
 * query command by firmware version, reads the block reply and writes a raw scratch copy.
 * ConvertImageToLeadToolsFormat decodes the bytes and writes scratch copies in six formats.
 * GetScreenImage and SaveScreenImage chain the two under entry. A scratch copy that cannot be
 * written is only logged and never fails the call. A format number selects a row of kImageFormats;
 * ByExtension is first resolved from the file name.
 */
#include "server/screenimage47310.h"

#include <algorithm>

#include "com/file_replacement.h"
#include "com/regular_file.h"
#include "imaging/files.h"
#include "io/io_ids.h"
#include "io/ireadobject.h"
#include "ioutils/fields.h"
#include "server/extendedtimeout.h"
#include "server/serverlog.h"

namespace server {
namespace {

// Firmware after A.02.00 takes the screen query without the ink argument.
constexpr std::string_view kLastFirmwareWithInk = "A.02.00";

// The scratch copies, in the order they are written: the raw dump (a GIF, under the name
// it has always had) first, then the picture in six formats.
constexpr std::string_view kRawScratch = "Image.bmp";
struct ScratchFile {
  std::string_view name;
  ImageFormat format;
};
// Each format listed here must have a row in kImageFormats, because the conversion dereferences
// the lookup without a check.
constexpr ScratchFile kScratchFiles[] = {
    {"ScreenImage.wmf", ImageFormat::WMF}, {"ScreenImage.emf", ImageFormat::EMF}, {"ScreenImage.gif", ImageFormat::GIF},
    {"ScreenImage.tif", ImageFormat::TIF}, {"ScreenImage.bmp", ImageFormat::BMP}, {"ScreenImage.jpg", ImageFormat::JPG},
};

// Lowers ASCII letters only, with no locale involved.
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes of a one-dimensional byte array; none for anything else.
const com::SafeArray* byte_array(const com::Variant& value) {
  // deref lets a by-reference variant pass. Any other element type or a multi-dimensional array
  // gives null.
  const auto* array = value.deref().array_if();
  return array && array->element_type() == com::VarType::UI1 && array->dims() == 1 ? array : nullptr;
}

}  // namespace

// Only the part after the last '/' is searched for a dot; when there is no '/', npos + 1 wraps to
// 0 and the whole name is used. The extension keeps its dot, and only the name's characters are
// lowered, so table extensions must be lower case. For example, "shots/A.JPG" gives ".JPG", which
// matches a ".jpg" row. A name with no dot or an unknown extension gives BMP.
ImageFormat FormatOfFileName(std::string_view file_name) noexcept {
  const auto file_part = file_name.substr(std::min(file_name.size(), file_name.find_last_of('/') + 1));
  const auto dot = file_part.rfind('.');
  if (dot == std::string_view::npos) return ImageFormat::BMP;
  const auto extension = file_part.substr(dot);
  for (const auto& row : kImageFormats) {
    if (std::equal(extension.begin(), extension.end(), row.extension.begin(), row.extension.end(),
                   [](char a, char b) { return lower(a) == b; }))
      return row.value;
  }
  return ImageFormat::BMP;
}

// Returns null when no row has this value.
const ImageFormatRow* FindImageFormat(std::int32_t value) noexcept {
  const auto* row = std::find_if(std::begin(kImageFormats), std::end(kImageFormats),
                                 [value](const ImageFormatRow& r) { return static_cast<std::int32_t>(r.value) == value; });
  return row == std::end(kImageFormats) ? nullptr : row;
}

com::Variant ScreenImage47310::QueryScreenImage(std::int32_t, ResultVar& hr) {
  return in_context(parts_.error, "CCore47310::QueryScreenImage", [&] {
    parts_.connection.RequireConnection(hr);
    // The longer timeout object lives until the lambda returns, so it covers the query and the
    // block read.
    ExtendedTimeout longer(parts_.connection, kExtraTimeout);
    std::string firmware;
    hr.check(parts_.connection.get_InstrumentFirmwareVersion(&firmware));
    // Compares version strings character by character: "A.02.01" is later than "A.02.00" and takes
    // the query without ink, while "A.02.00" itself keeps the ink argument.
    const bool late = ioutils::first_token(firmware) > kLastFirmwareWithInk;
    parts_.Send(parts_.commands.Query(late ? cmd::ScreenImageNoInk : cmd::ScreenImage), hr);
    com::Variant raw;
    {
      // The read object is scoped so that it is released before the scratch write and the device
      // error check.
      com::Ptr<io::IFieldList> fields;
      hr.check(parts_.connection.get_ReadObject(&fields));
      hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::BlockData)));
      // A reply that holds no block (a text, say) leaves the dump empty: the conversion
      // tells the client that the image data is corrupt.
      if (com::failed(fields->get_Value(&raw))) raw = com::Variant();
    }
    // The raw copy is written before CheckForDeviceErrors, so a reported device error still leaves
    // the dump on disk.
    if (const auto* bytes = byte_array(raw)) {
      WriteScratch(kRawScratch, bytes->span<std::uint8_t>());
    } else {
      LogNote("The screen image is no byte array; no scratch copy was written.");
    }
    parts_.connection.CheckForDeviceErrors();
    return raw;
  });
}

imaging::Image ScreenImage47310::ConvertImageToLeadToolsFormat(const com::Variant& raw, ResultVar& hr) {
  return in_context(parts_.error, "CCore47310::ConvertImageToLeadToolsFormat", [&] {
    const auto* bytes = byte_array(raw);
    // An empty or non-byte reply stops here with E_UNEXPECTED, before any decoding.
    if (!bytes) hr.raise(parts_.error, com::E_UNEXPECTED, "Detected corrupt image data.");
    auto image = imaging::decode_gif(bytes->span<std::uint8_t>());
    if (!image) hr.raise(parts_.error, com::E_FAIL, "{}", imaging::describe(image.error()));
    // Each scratch format is encoded from the same decoded image. A failed encoding is logged and
    // the loop goes on to the next format.
    for (const auto& scratch : kScratchFiles) {
      const auto* row = FindImageFormat(static_cast<std::int32_t>(scratch.format));
      const auto file = imaging::encode(image.value(), row->file, row->quality_factor);
      if (file) {
        WriteScratch(scratch.name, file.value());
      } else {
        LogNote(fmt::format("The scratch image {} was not written: {}", scratch.name,
                                    imaging::describe(file.error())));
      }
    }
    return std::move(image).value();
  });
}

com::HRESULT ScreenImage47310::GetScreenImage(std::int32_t format, com::Ptr<com::IPicture>* picture) {
  return entry(parts_.error, "CCore47310::GetScreenImage", Kind::method, [&](ResultVar& hr) {
    require_out(parts_.error, hr, picture);
    // The query and the conversion share hr, so a failure in either ends the call.
    const auto image = ConvertImageToLeadToolsFormat(QueryScreenImage(format, hr), hr);
    // The picture is built from an enhanced metafile whose size is converted from pixels to
    // HIMETRIC at kMetafileDotsPerInch.
    auto metafile = imaging::encode(image, imaging::FileFormat::emf);
    if (!metafile)
      hr.raise(parts_.error, com::E_FAIL, "Failed to convert image to Windows' Enhanced Meta File (EMF) format.");
    auto made = com::Picture::from_enhanced_metafile(
        std::move(metafile).value(), com::himetric_from_pixels(image.width, imaging::kMetafileDotsPerInch),
        com::himetric_from_pixels(image.height, imaging::kMetafileDotsPerInch));
    hr.check(made.hr());
    *picture = com::Ptr<com::IPicture>(made.value().get());
  });
}

com::HRESULT ScreenImage47310::SaveScreenImage(const std::string& file_name, std::int32_t format) {
  return entry(parts_.error, "CCore47310::SaveScreenImage", Kind::method, [&](ResultVar& hr) {
    const auto image = ConvertImageToLeadToolsFormat(QueryScreenImage(format, hr), hr);
    // ByExtension is replaced by the format named by the file's extension before the row lookup.
    if (format == static_cast<std::int32_t>(ImageFormat::ByExtension))
      format = static_cast<std::int32_t>(FormatOfFileName(file_name));
    // The screen has already been queried at this point, so an unrecognized format number still
    // costs a full round trip to the instrument.
    const auto* row = FindImageFormat(format);
    if (!row) hr.raise(parts_.error, com::E_UNEXPECTED, "Image format is not recognized.");
    const auto saved = imaging::save(image, file_name, row->file, row->quality_factor);
    if (saved != imaging::Code::success) hr.raise(parts_.error, com::E_FAIL, "{}", imaging::describe(saved));
  });
}

// When no scratch folder is found, the reason comes from scratch_folder. When the write fails, the
// reason is built from the path and the error. Either way it is only logged.
void ScreenImage47310::WriteScratch(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::string why;
  if (const auto folder = imaging::scratch_folder(&why)) {
    // A scratch copy dies with the session: it need not reach the disk.
    int error = 0;
    const auto path = folder.value() / name;
    if (com::write_file_atomically(path, bytes, com::Flush::none, error) == com::FileWrite::ok) return;
    // The path is included so the log shows which file could not be written.
    why = fmt::format("{}: {}", path.string(), com::open_regular_file_error(error));
  }
  LogNote(fmt::format("The scratch image {} was not written: {}", name, why));
}

}  // namespace server
