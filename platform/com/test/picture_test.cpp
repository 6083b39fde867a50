/*
 * Tests building a Picture from enhanced-metafile bytes and a width and height, and reading them
 * back through IPicture and through its own accessors. It also checks that bad bytes or sizes are
 * rejected with E_INVALIDARG and an error description. metafile_header makes the smallest accepted
 * input, and the rejection cases damage one field of it at a time.
 */
#include "com/picture.h"

#include <gtest/gtest.h>

#include "com/errorinfo.h"

namespace {

// The smallest file that reads as an enhanced metafile: a header record.
std::vector<std::uint8_t> metafile_header() {
  // 88 zero bytes, then the record type at offset 0, the header's length of 88 at offset 4, and
  // the signature text at offset 40.
  std::vector<std::uint8_t> bytes(88, 0);
  bytes[0] = 1;  // EMR_HEADER
  bytes[4] = 88;
  const char signature[] = " EMF";
  std::copy(signature, signature + 4, bytes.begin() + 40);
  return bytes;
}

TEST(picture_test, holds_an_enhanced_metafile_and_its_size) {
  auto bytes = metafile_header();
  // A trailing byte shows the whole buffer is kept, not only the header.
  bytes.push_back(0xAB);
  auto picture = com::Picture::from_enhanced_metafile(bytes, 21000, 29700);
  ASSERT_TRUE(picture.ok());
  com::Ptr<com::IPicture> p = *picture;
  std::int16_t type = 0;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> back;
  EXPECT_EQ(p->get_Type(&type), com::S_OK);
  // 4 is the number get_Type gives for the enhanced-metafile kind, which is checked below through
  // type().
  EXPECT_EQ(type, 4);
  EXPECT_EQ(p->get_Width(&width), com::S_OK);
  EXPECT_EQ(p->get_Height(&height), com::S_OK);
  EXPECT_EQ(width, 21000);
  EXPECT_EQ(height, 29700);
  EXPECT_EQ(p->get_Bytes(&back), com::S_OK);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ((*picture)->type(), com::PictureType::enhanced_metafile);
  EXPECT_TRUE(std::ranges::equal((*picture)->bytes(), bytes));
  EXPECT_EQ(p->get_Width(nullptr), com::E_POINTER);
}

TEST(picture_test, is_reached_through_its_interface_and_counted) {
  auto picture = com::Picture::from_enhanced_metafile(metafile_header(), 1, 1);
  ASSERT_TRUE(picture.ok());
  auto as_picture = picture->query<com::IPicture>();
  ASSERT_TRUE(as_picture);
  EXPECT_EQ(com::identity(as_picture.get()), com::identity(picture->get()));
  // picture and as_picture each hold one reference, so AddRef returns 3.
  EXPECT_EQ(as_picture->AddRef(), 3u);
  EXPECT_EQ(as_picture->Release(), 2u);
}

TEST(picture_test, rejects_what_is_not_a_sized_enhanced_metafile) {
  auto good = metafile_header();
  auto short_header = good;
  // 87 bytes is one short of the header record.
  short_header.resize(87);
  auto wrong_record = good;
  wrong_record[0] = 2;
  auto wrong_signature = good;
  wrong_signature[41] = 'W';
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t width, height;
  };
  const Case cases[] = {
      {"empty", {}, 100, 100},           {"short header", short_header, 100, 100},
      {"other record", wrong_record, 100, 100}, {"other signature", wrong_signature, 100, 100},
      {"zero width", good, 0, 100},      {"negative height", good, 100, -5},
  };
  for (const auto& c : cases) {
    com::clear_error_info();
    auto picture = com::Picture::from_enhanced_metafile(c.bytes, c.width, c.height);
    EXPECT_EQ(picture.hr(), com::E_INVALIDARG) << c.what;
    ASSERT_TRUE(com::peek_error_info()) << c.what;
    EXPECT_FALSE(com::peek_error_info()->description.empty());
  }
}

TEST(picture_test, pixels_convert_to_hundredths_of_a_millimetre) {
  struct Case {
    std::int32_t pixels, dpi, himetric;
  };
  // Results are whole hundredths: 96 px at 96 dpi is one inch, 2540; 1 px at 96 dpi is 26.46,
  // expected 26; 640 px is 16933.3, expected 16933.
  for (auto c : {Case{96, 96, 2540}, Case{1, 96, 26}, Case{640, 96, 16933}, Case{0, 72, 0}, Case{300, 300, 2540}})
    EXPECT_EQ(com::himetric_from_pixels(c.pixels, c.dpi), c.himetric) << c.pixels << " at " << c.dpi;
}

}  // namespace
