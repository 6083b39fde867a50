// Outside programs read what the layer writes: ImageMagick the bitmap and the Windows
// metafile, LibreOffice both metafiles, converted to PNG and compared pixel for pixel
// with the picture. The programs come from the project's install script; a missing one
// fails the test.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "imaging/codec.h"
#include "test_images.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool has_program(const char* name) { return std::system(fmt::format("command -v {} >/dev/null", name).c_str()) == 0; }

// Installs the project's packages when a program is missing, once per process.
void require_program(const char* name) {
  if (!has_program(name)) {
    static const int installed =
        std::system(fmt::format("bash '{}/scripts/install-deps.sh' >&2", ZDX_SOURCE_DIR).c_str());
    (void)installed;
  }
  ASSERT_TRUE(has_program(name)) << name << " is missing: scripts/install-deps.sh installs it";
}

Bytes read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Rgb8 {
  std::int32_t width = 0;
  std::int32_t height = 0;
  Bytes rgb;
};

Rgb8 read_png(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Rgb8 out;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
  png.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.width = static_cast<std::int32_t>(png.width);
  out.height = static_cast<std::int32_t>(png.height);
  return out;
}

// Cuts away the page around the picture: every row and column at the edges that has only
// the colour of the top-left corner.
Rgb8 trim(const Rgb8& page) {
  auto at = [&](std::int32_t x, std::int32_t y) { return &page.rgb[3 * (static_cast<std::size_t>(y) * page.width + x)]; };
  auto is_page = [&](std::int32_t x, std::int32_t y) { return std::equal(at(x, y), at(x, y) + 3, at(0, 0)); };
  std::int32_t left = page.width, right = -1, top = page.height, bottom = -1;
  for (std::int32_t y = 0; y < page.height; ++y)
    for (std::int32_t x = 0; x < page.width; ++x)
      if (!is_page(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  Rgb8 out;
  if (right < 0) return out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  for (std::int32_t y = top; y <= bottom; ++y) out.rgb.insert(out.rgb.end(), at(left, y), at(right + 1, y));
  return out;
}

class readers_test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "imaging-readers-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  // Odd sizes, so that rows need padding; LibreOffice draws a metafile of a few dozen
  // pixels at an inch instead of its size, so the picture is larger than that.
  const Image image_ = testing::sample_image(201, 99);
};

TEST_F(readers_test, imagemagick_reads_the_bitmap_pixel_for_pixel_and_the_windows_metafile) {
  require_program("convert");
  ASSERT_EQ(save(image_, folder_ / "a.bmp", FileFormat::bmp), Code::success);
  ASSERT_EQ(save(image_, folder_ / "a.wmf", FileFormat::wmf), Code::success);
  ASSERT_EQ(std::system(fmt::format("cd '{}' && convert a.bmp -depth 8 rgb:bmp.rgb && "
                                    "identify -density 96 -format '%w %h' a.wmf > wmf.txt",
                                    folder_.string())
                            .c_str()),
            0);
  EXPECT_EQ(read(folder_ / "bmp.rgb"), testing::rgb_of(image_));
  const Bytes size = read(folder_ / "wmf.txt");
  EXPECT_EQ(std::string(size.begin(), size.end()), "201 99");
}

// One LibreOffice run converts both metafiles: starting it takes seconds.
TEST_F(readers_test, libreoffice_draws_both_metafiles_pixel_for_pixel_like_the_bitmap) {
  require_program("soffice");
  ASSERT_EQ(save(image_, folder_ / "picture_emf.emf", FileFormat::emf), Code::success);
  ASSERT_EQ(save(image_, folder_ / "picture_wmf.wmf", FileFormat::wmf), Code::success);
  // A profile of its own, so that the run neither touches nor waits for the user's.
  const int status = std::system(fmt::format("cd '{0}' && HOME='{0}' soffice --headless --norestore "
                                             "-env:UserInstallation=file://{0}/profile --convert-to png "
                                             "--outdir out picture_emf.emf picture_wmf.wmf >soffice.log 2>&1",
                                             folder_.string())
                                     .c_str());
  const Bytes log = read(folder_ / "soffice.log");
  ASSERT_EQ(status, 0) << std::string(log.begin(), log.end());
  for (const char* name : {"picture_emf", "picture_wmf"}) {
    SCOPED_TRACE(name);
    const Rgb8 page = read_png(folder_ / "out" / fmt::format("{}.png", name));
    ASSERT_GT(page.width, 0) << std::string(log.begin(), log.end());
    const Rgb8 picture = trim(page);
    EXPECT_EQ(picture.width, image_.width) << "page " << page.width << " x " << page.height;
    EXPECT_EQ(picture.height, image_.height);
    EXPECT_TRUE(picture.rgb == testing::rgb_of(image_));
  }
}

}  // namespace
}  // namespace imaging
