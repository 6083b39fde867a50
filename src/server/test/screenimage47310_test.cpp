// Screen images over a scripted I/O component: the query each firmware gets, the formats
// and the file-name rule, the picture, and the scratch copies that never fail a request.
#include "server/screenimage47310.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imaging/codec.h"
#include "scripted_core.h"

namespace {

using server::ImageFormat;
using server::test::description;
using Bytes = std::vector<std::uint8_t>;

// A small screen: odd width, 16 colours.
imaging::Image screen() {
  imaging::Image image;
  // An odd width of 13 makes the row size awkward for the encoders, and 13 by 7 gives 91 pixels.
  image.width = 13;
  image.height = 7;
  for (int i = 0; i < 16; ++i)
    image.palette.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 9), 40});
  // The index i*7%16 reaches all 16 palette entries, because 7 and 16 share no factor; e.g. i=3
  // gives 21%16 = 5.
  for (int i = 0; i < image.width * image.height; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 16));
  return image;
}

// The screen is encoded as GIF, the form the instrument sends.
Bytes screen_gif() { return imaging::encode(screen(), imaging::FileFormat::gif).value(); }

Bytes read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file reads as empty.
  return {std::istreambuf_iterator<char>(in), {}};
}

bool starts_with(const Bytes& bytes, std::string_view magic) {
  // Each character is compared as an unsigned byte, so bytes above 0x7F in the expected prefix
  // match the file's bytes.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(), [](char m, std::uint8_t b) {
           return static_cast<std::uint8_t>(m) == b;
         });
}

// The number of colour components of a baseline JPEG (its SOF0 frame header).
int jpeg_components(const Bytes& jpeg) {
  // After the marker come two length bytes, one precision byte, two height bytes and two width
  // bytes, so the component count is at offset 9. The scan starts at 2, past the start-of-image
  // marker, and i+9 stays inside the buffer.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return jpeg[i + 9];
  // 0 means no baseline frame header was found.
  return 0;
}

class screenimage47310_test : public server::test::ScriptedCore {};

TEST_F(screenimage47310_test, firmware_after_a_02_00_gets_the_query_without_ink) {
  struct Case {
    const char* firmware;
    const char* query;
  };
  const Case cases[] = {
      {"A.02.00", ":DISP:DATA? GIF,SCR,ON,NORM"},
      {"A.01.09", ":DISP:DATA? GIF,SCR,ON,NORM"},
      {"A.02.01", ":DISP:DATA? GIF,SCR,NORM"},
      {"B.01.00", ":DISP:DATA? GIF,SCR,NORM"},
      {"A.02.00.1", ":DISP:DATA? GIF,SCR,NORM"},  // longer, with A.02.00 as its prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firmware);
    // Each case connects with its own firmware text, and the single write of the save is then
    // checked.
    Connect(c.firmware);
    io_->reply_block(screen_gif());
    const auto file = folder_ / "screen.gif";
    ASSERT_EQ(core_->SaveScreenImage(file.string(), static_cast<std::int32_t>(ImageFormat::GIF)), com::S_OK)
        << description();
    // Only the query is written, and its form depends on the firmware: A.02.00 and the older
    // A.01.09 get the query with ON.
    EXPECT_EQ(Writes(), (std::vector<std::string>{c.query}));
    const auto saved = imaging::decode_gif(read(file));
    ASSERT_TRUE(saved.ok());
    // The saved GIF decodes to the same pixels that were sent.
    EXPECT_EQ(saved->pixels, screen().pixels);
  }
}

TEST_F(screenimage47310_test, file_name_chooses_the_format_for_100) {
  struct Case {
    const char* name;
    ImageFormat format;
  };
  const Case cases[] = {
      {"shot.JPG", ImageFormat::JPG},  {"shot.png", ImageFormat::PNG},     {"shot.Gif", ImageFormat::GIF},
      {"shot.wmf", ImageFormat::WMF},  {"shot.emf", ImageFormat::EMF},     {"shot.tif", ImageFormat::TIF},
      {"shot.bmp", ImageFormat::BMP},  {"shot.tiff", ImageFormat::BMP},    {"shot.jpeg", ImageFormat::BMP},
      {"shot", ImageFormat::BMP},      {"a.png/shot", ImageFormat::BMP},   {"shot.png.txt", ImageFormat::BMP},
      {".png", ImageFormat::PNG},      {"", ImageFormat::BMP},
  };
  // Only an exact extension on the last path part chooses the format, in any letter case. ".tiff",
  // ".jpeg", a dotted folder and a trailing ".txt" all fall back to BMP, while ".png" alone still
  // counts as PNG.
  for (const auto& c : cases) EXPECT_EQ(server::FormatOfFileName(c.name), c.format) << c.name;
}

TEST_F(screenimage47310_test, saves_each_format_as_its_own_file_kind) {
  struct Case {
    const char* name;
    std::int32_t format;
    std::string_view magic;
  };
  // Format 100 takes the format from the file name, and the other numbers choose one directly; an
  // unrecognized name with 100 is saved as BMP.
  const Case cases[] = {
      {"a.JPG", 100, "\xFF\xD8\xFF"},       {"a.png", 100, "\x89PNG"},  {"a.bmp", 0, "BM"},
      {"a.gif", 3, "GIF8"},                 {"a.wmf", 4, "\xD7\xCD\xC6\x9A"}, {"a.emf", 5, "\x01\x00\x00\x00"},
      {"a.tif", 6, "II*"},                  {"a.jpg", 7, "\xFF\xD8\xFF"}, {"a.png", 8, "\x89PNG"},
      {"a.unknown", 100, "BM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.format);
    io_->reply_block(screen_gif());
    const auto file = folder_ / c.name;
    // Removed first, so the check reads the file that this save wrote.
    std::filesystem::remove(file);
    ASSERT_EQ(core_->SaveScreenImage(file.string(), c.format), com::S_OK) << description();
    const Bytes bytes = read(file);
    EXPECT_TRUE(starts_with(bytes, c.magic));
    if (c.magic == "\xFF\xD8\xFF") {
      // The JPEG is saved with three colour components, even though the screen uses a 16-colour
      // palette.
      EXPECT_EQ(jpeg_components(bytes), 3);  // 24 bits per pixel
    }
  }
}

TEST_F(screenimage47310_test, format_not_in_the_table_fails_after_fetch_and_conversion) {
  for (const std::int32_t format : {1, 2, 9, 99, -1}) {
    SCOPED_TRACE(format);
    // Emptying the scratch folder first means every scratch file found afterwards was written by
    // this request.
    std::filesystem::remove_all(folders_.scratch());
    io_->reply_block(screen_gif());
    const auto file = folder_ / "never.bmp";
    // The format is checked only after the image has been fetched and converted, so the request
    // fails with nothing written at the target.
    EXPECT_EQ(core_->SaveScreenImage(file.string(), format), com::E_UNEXPECTED);
    EXPECT_EQ(description(), "CCore47310::SaveScreenImage method failed.\nImage format is not recognized.");
    EXPECT_FALSE(std::filesystem::exists(file));
    // Fetched and converted: the raw copy and the six scratch images are there.
    for (const char* scratch : {"Image.bmp", "ScreenImage.wmf", "ScreenImage.emf", "ScreenImage.gif",
                                "ScreenImage.tif", "ScreenImage.bmp", "ScreenImage.jpg"})
      EXPECT_TRUE(std::filesystem::is_regular_file(folders_.scratch() / scratch)) << scratch;
  }
  // The scratch copy is the instrument's reply byte for byte, whatever its file name.
  EXPECT_EQ(read(folders_.scratch() / "Image.bmp"), screen_gif());
}

TEST_F(screenimage47310_test, picture_holds_an_enhanced_metafile_whatever_the_format) {
  // Any format number, including ones SaveScreenImage refuses, gives the same picture.
  for (const std::int32_t format : {0, 1, 7, 100, 12345}) {
    SCOPED_TRACE(format);
    io_->reply_block(screen_gif());
    com::Ptr<com::IPicture> picture;
    ASSERT_EQ(core_->GetScreenImage(format, &picture), com::S_OK) << description();
    ASSERT_TRUE(picture);
    std::int16_t type = 0;
    std::int32_t width = 0, height = 0;
    ASSERT_EQ(picture->get_Type(&type), com::S_OK);
    EXPECT_EQ(type, static_cast<std::int16_t>(com::PictureType::enhanced_metafile));
    ASSERT_EQ(picture->get_Width(&width), com::S_OK);
    ASSERT_EQ(picture->get_Height(&height), com::S_OK);
    // The size is the 13-by-7-pixel screen converted to HIMETRIC at 96 pixels per inch.
    EXPECT_EQ(width, com::himetric_from_pixels(13, 96));
    EXPECT_EQ(height, com::himetric_from_pixels(7, 96));
    Bytes bytes;
    ASSERT_EQ(picture->get_Bytes(&bytes), com::S_OK);
    // The picture as the screen arrived: the GIF's full colour map, the same pixels.
    EXPECT_EQ(bytes, imaging::encode(imaging::decode_gif(screen_gif()).value(), imaging::FileFormat::emf).value());
  }
}

TEST_F(screenimage47310_test, reply_without_a_gif_is_corrupt_image_data) {
  struct Case {
    const char* name;
    std::function<void(ioutils::testing::ScriptedIO&)> reply;
    com::HRESULT expected;
    std::string_view text;
  };
  const std::string not_gif = "#0 screen";
  const Case cases[] = {
      {"text", [](auto& io) { io.reply("not an image\n"); }, com::E_UNEXPECTED, "Detected corrupt image data."},
      {"block of text", [](auto& io) { io.reply_block(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}); },
       com::E_FAIL, "Invalid file format"},
      {"half a GIF",
       [](auto& io) {
         const auto gif = screen_gif();
         // The first half of a valid GIF is still refused as an invalid file format.
         io.reply_block(std::vector<std::uint8_t>(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(gif.size() / 2)));
       },
       com::E_FAIL, "Invalid file format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.reply(*io_);
    com::Ptr<com::IPicture> picture;
    EXPECT_EQ(core_->GetScreenImage(0, &picture), c.expected);
    // On failure the picture out-parameter is left empty.
    EXPECT_FALSE(picture);
    EXPECT_EQ(description(), fmt::format("CCore47310::GetScreenImage method failed.\n"
                                         "CCore47310::ConvertImageToLeadToolsFormat method failed.\n{}",
                                         c.text));
  }
}

TEST_F(screenimage47310_test, unwritable_scratch_folder_never_fails_the_request_and_is_logged) {
  // A file where the scratch folder would be.
  std::ofstream(folders_.scratch()) << "in the way";
  io_->reply_block(screen_gif());
  const auto file = folder_ / "kept.png";
  // The save still succeeds, and the requested file is written.
  ASSERT_EQ(core_->SaveScreenImage(file.string(), 100), com::S_OK) << description();
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  const Bytes log = read(folders_.log());
  const std::string text(log.begin(), log.end());
  for (const char* scratch : {"Image.bmp", "ScreenImage.wmf", "ScreenImage.jpg"})
    EXPECT_NE(text.find(fmt::format("The scratch image {} was not written", scratch)), std::string::npos) << text;
  EXPECT_NE(text.find("not a private folder"), std::string::npos) << text;
}

TEST_F(screenimage47310_test, failing_fetch_restores_the_timeout_and_a_missing_connection_is_refused) {
  std::int32_t before = 0;
  ASSERT_EQ(core_->Connection().get_Timeout(&before), com::S_OK);
  io_->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
  // The fetch fails with a timeout partway through the save.
  EXPECT_TRUE(com::failed(core_->SaveScreenImage((folder_ / "x.gif").string(), 3)));
  std::int32_t after = 0;
  ASSERT_EQ(core_->Connection().get_Timeout(&after), com::S_OK);
  EXPECT_EQ(after, before);
  // The timeout is restored both on the connection and on the I/O component.
  EXPECT_EQ(io_->timeout(), before);

  auto unconnected = com::make<server::CCore47310>();
  com::Ptr<com::IPicture> picture;
  // A core that was never connected fails with E_UNEXPECTED before any I/O is attempted.
  EXPECT_EQ(unconnected->GetScreenImage(0, &picture), com::E_UNEXPECTED);
  // An rfind at position 0 tests that the description starts with these two lines, with the cause
  // below them.
  EXPECT_EQ(description().rfind("CCore47310::GetScreenImage method failed.\nCCore47310::QueryScreenImage method failed.\n", 0), 0u)
      << description();
  EXPECT_NE(description().find("There is no connection to an instrument."), std::string::npos);
}

}  // namespace
