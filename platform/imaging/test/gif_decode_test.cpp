/*
 * Tests decode_gif on files that build_gif assembles from a GifSpec. Each case edits the default
 * spec through a function, builds the bytes, and checks either the decoded size, pixels and
 * palette or the failure code. Further cases feed empty, truncated or foreign bytes, and one reads
 * back what the GIF encoder wrote.
 */
#include <gtest/gtest.h>

#include "imaging/codec.h"
#include "test_images.h"

namespace imaging {
namespace {

using testing::build_gif;
using testing::GifSpec;

std::vector<std::uint8_t> pattern(std::int32_t width, std::int32_t height, int colours) {
  std::vector<std::uint8_t> pixels;
  // The i / 7 term breaks the repetition of i * 5; for example, i = 8 gives (40 + 1) % 16 = 9.
  for (std::int32_t i = 0; i < width * height; ++i) pixels.push_back(static_cast<std::uint8_t>((i * 5 + i / 7) % colours));
  return pixels;
}

// Each case changes the default spec (a 4 x 3 image filling its screen, 16 global colours).
using Edit = void (*)(GifSpec&);

// Starts from the default spec and applies one edit, so each case states only what it changes.
GifSpec spec_of(Edit edit) {
  GifSpec spec;
  edit(spec);
  return spec;
}

void nine_by_thirteen(GifSpec& s) {
  s.screen_width = s.width = 9;
  s.screen_height = s.height = 13;
}

TEST(gif_decode_test, reads_the_image_with_the_colour_map_that_applies_to_it) {
  struct Case {
    const char* name;
    Edit edit;
    int palette_seed;
  };
  // The expected palette is gif_palette(16, palette_seed). Cases with a local map expect seed 100
  // and the others seed 0, so a decoder that takes the wrong map fails here.
  const Case cases[] = {
      {"global map", [](GifSpec& s) { nine_by_thirteen(s); }, 0},
      {"local map wins", [](GifSpec& s) { nine_by_thirteen(s), s.local_colours = 16; }, 100},
      {"local map only", [](GifSpec& s) { nine_by_thirteen(s), s.global_colours = 0, s.local_colours = 16; }, 100},
      {"interlaced", [](GifSpec& s) { nine_by_thirteen(s), s.interlaced = true; }, 0},
      {"placed inside a larger screen",
       [](GifSpec& s) { nine_by_thirteen(s), s.screen_width = s.screen_height = 20, s.left = 11, s.top = 7; }, 0},
      {"after an extension", [](GifSpec& s) { nine_by_thirteen(s), s.extension_first = true; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifSpec spec = spec_of(c.edit);
    spec.pixels = pattern(spec.width, spec.height, 16);
    const auto image = decode_gif(build_gif(spec));
    ASSERT_TRUE(image.ok()) << describe(image.error());
    EXPECT_EQ(image->width, spec.width);
    EXPECT_EQ(image->height, spec.height);
    EXPECT_EQ(image->pixels, spec.pixels);
    EXPECT_EQ(image->palette, testing::gif_palette(16, c.palette_seed));
  }
}

TEST(gif_decode_test, refuses_what_giflib_would_let_through) {
  struct Case {
    const char* name;
    Edit edit;
    Code expected;
  };
  const Case cases[] = {
      {"image beyond the right edge", [](GifSpec& s) { s.left = 1; }, Code::invalid_format},
      {"image beyond the bottom", [](GifSpec& s) { s.top = 1; }, Code::invalid_format},
      {"image larger than the screen", [](GifSpec& s) { s.width = 5; }, Code::invalid_format},
      {"no colour map at all", [](GifSpec& s) { s.global_colours = 0; }, Code::invalid_format},
      {"pixel beyond a 4-colour map",
       [](GifSpec& s) { s.global_colours = 4, s.pixels = {0, 1, 2, 3, 0, 1, 4, 3, 0, 1, 2, 3}; },
       Code::invalid_format},
      {"pixel beyond a 2-colour local map",
       [](GifSpec& s) { s.global_colours = 256, s.local_colours = 2, s.pixels = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 255}; },
       Code::invalid_format},
      // Checked on the screen descriptor, before giflib or we allocate for the image.
      {"screen of 65535 x 65535", [](GifSpec& s) { s.screen_width = s.screen_height = 65535; }, Code::invalid_size},
      {"screen wider than the bound", [](GifSpec& s) { s.screen_width = kMaxSide + 1; }, Code::invalid_size},
      {"screen of zero width", [](GifSpec& s) { s.screen_width = 0; }, Code::invalid_size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decode_gif(build_gif(spec_of(c.edit)));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), c.expected);
  }
}

TEST(gif_decode_test, refuses_broken_and_foreign_bytes) {
  const auto whole = build_gif(spec_of([](GifSpec& s) { s.screen_width = s.screen_height = s.width = s.height = 30; }));
  const std::string text = "#0 not an image";
  // 13 + 48 is the signature and screen descriptor plus 16 global colours of 3 bytes each, so the
  // cut stops just before the first record.
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {},
      {text.begin(), text.end()},
      {whole.begin(), whole.begin() + 6},                            // signature only
      {whole.begin(), whole.begin() + 13 + 48},                      // screen and colour map, no image
      {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)},  // pixels cut short
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 9, 9, 9, 0x3B},  // trailer, no image
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const auto image = decode_gif(inputs[i]);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), Code::invalid_format);
    EXPECT_EQ(describe(image.error()), "Invalid file format");
  }
}

TEST(gif_decode_test, reads_back_what_the_gif_writer_wrote) {
  const Image sample = testing::sample_image();
  // The encoder pads the map to 256 colours, so the palettes may differ in length; the colours are
  // compared through rgb_of instead.
  const auto gif = encode(sample, FileFormat::gif);
  ASSERT_TRUE(gif.ok());
  const auto image = decode_gif(gif.value());
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels, sample.pixels);
  EXPECT_EQ(testing::rgb_of(image.value()), testing::rgb_of(sample));
}

}  // namespace
}  // namespace imaging
