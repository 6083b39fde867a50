/*
 * Tests FieldList through a ReadObject filled with a reply, as the server gets one, selecting
 * behaviour with numeric modes. In these tests, modes 11 and 2 split comma-separated fields, 7
 * unpacks a block into big-endian 16-bit words, 6 yields a block's data bytes, 1 keeps a block
 * whole with its header, and 5 yields the text without its line end. Helpers build the list, read
 * every field, read the value and frame data as a block. The tests also check failures, their
 * error descriptions and rejected arguments.
 */
#include "ioutils/field_list.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "com/errorinfo.h"
#include "ioutils/read_object.h"

namespace {

using com::Variant;

// A field list over reply, in mode, made the way the server gets one: through a read
// object that the component filled.
com::Ptr<io::IFieldList> fields_of(std::string_view reply, std::int32_t mode) {
  // The setup steps are checked with EXPECT, so a failing step is reported but the list is still
  // returned.
  auto read = com::make<ioutils::ReadObject>();
  EXPECT_EQ(read->SetData(reinterpret_cast<const std::uint8_t*>(reply.data()), static_cast<std::int32_t>(reply.size())),
            com::S_OK);
  com::Ptr<io::IFieldList> list;
  EXPECT_EQ(read->get_FieldList(&list), com::S_OK);
  EXPECT_EQ(list->put_Mode(mode), com::S_OK);
  return list;
}

std::vector<std::string> all_fields(io::IFieldList& list) {
  // Starting at -1 keeps the loop from running if get_Count fails without writing.
  std::int32_t count = -1;
  EXPECT_EQ(list.get_Count(&count), com::S_OK);
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < count; ++i) {
    Variant v;
    EXPECT_EQ(list.get_Field(i, &v), com::S_OK);
    out.push_back(*v.to_text());
  }
  return out;
}

Variant value_of(io::IFieldList& list) {
  Variant v;
  EXPECT_EQ(list.get_Value(&v), com::S_OK);
  return v;
}

std::string block_of(std::string_view data) {
  // Six data bytes give "#16" followed by the data; 14 bytes give "#214" followed by the data.
  const std::string count = std::to_string(data.size());
  return "#" + std::to_string(count.size()) + count + std::string(data);
}

}  // namespace

TEST(field_list_test, identity_reply_splits_into_its_four_fields) {
  // The trailing "\n" is not part of the last field.
  auto list = fields_of("TESSEN,47310A,US40010203,A.02.01\n", 11);
  EXPECT_EQ(all_fields(*list), (std::vector<std::string>{"TESSEN", "47310A", "US40010203", "A.02.01"}));
}

TEST(field_list_test, error_queue_entry_keeps_commas_inside_quotes_and_drops_the_quotes) {
  EXPECT_EQ(all_fields(*fields_of("-113,\"Undefined header\"\n", 11)),
            (std::vector<std::string>{"-113", "Undefined header"}));
  // Inside quotes, a doubled quote becomes one quote and the comma stays in the field.
  EXPECT_EQ(all_fields(*fields_of("-222,\"Data out of range, \"\"X\"\" too big\"\n", 11)),
            (std::vector<std::string>{"-222", "Data out of range, \"X\" too big"}));
  EXPECT_EQ(all_fields(*fields_of("+0,\"No error\"\n", 11)), (std::vector<std::string>{"+0", "No error"}));
}

TEST(field_list_test, waveform_preamble_gives_sixteen_fields_that_convert) {
  auto list = fields_of("1,0,4096,1,1.0E-12,-2.0E-9,0,7.8125E-6,0.0E+0,0,0,1.0E-9,-2.0E-9,1,0,0\n", 2);
  std::int32_t count = 0;
  ASSERT_EQ(list->get_Count(&count), com::S_OK);
  EXPECT_EQ(count, 16);
  Variant points, xinc, yinc;
  ASSERT_EQ(list->get_Field(2, &points), com::S_OK);
  ASSERT_EQ(list->get_Field(4, &xinc), com::S_OK);
  ASSERT_EQ(list->get_Field(7, &yinc), com::S_OK);
  EXPECT_EQ(*points.to_i4(), 4096);
  EXPECT_DOUBLE_EQ(*xinc.to_r8(), 1.0e-12);
  EXPECT_DOUBLE_EQ(*yinc.to_r8(), 7.8125e-6);
}

TEST(field_list_test, word_block_unpacks_big_endian_signed_samples) {
  // The pairs 00 0A, 00 0C and 00 08 read high byte first give 10, 12 and 8.
  const std::string data{"\x00\x0A\x00\x0C\x00\x08", 6};
  auto value = value_of(*fields_of(block_of(data) + "\n", 7));
  ASSERT_NE(value.array_if(), nullptr);
  auto samples = value.array_if()->span<std::int16_t>();
  EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.end()), (std::vector<std::int16_t>{10, 12, 8}));

  // FF FE gives -2 and 80 00 gives -32768, and no line end is needed after the block.
  auto negative = value_of(*fields_of(block_of(std::string{"\xFF\xFE\x80\x00", 4}), 7));
  auto words = negative.array_if()->span<std::int16_t>();
  EXPECT_EQ(std::vector<std::int16_t>(words.begin(), words.end()), (std::vector<std::int16_t>{-2, -32768}));
}

TEST(field_list_test, image_block_yields_the_data_bytes_without_header) {
  const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  // The 14 data bytes come back without the "#214" header or the line end.
  auto value = value_of(*fields_of(block_of(gif) + "\n", 6));
  ASSERT_NE(value.array_if(), nullptr);
  auto data = value.array_if()->span<std::uint8_t>();
  EXPECT_EQ(std::string(data.begin(), data.end()), gif);
}

TEST(field_list_test, setup_block_is_kept_whole_with_its_header) {
  // The data holds a newline and a zero byte, and both stay inside the block returned with its
  // "#17" header.
  const std::string block = block_of(std::string("\x01\x02\n\x00set", 7));
  auto value = value_of(*fields_of(block + "\n", 1));
  auto data = value.array_if()->span<std::uint8_t>();
  EXPECT_EQ(std::string(data.begin(), data.end()), block);
}

TEST(field_list_test, setup_mode_hands_back_a_damaged_block_as_it_arrived) {
  // The server judges the block itself and reports it as corrupt; nothing is lost here.
  auto value = value_of(*fields_of("#3100abc", 1));
  auto data = value.array_if()->span<std::uint8_t>();
  EXPECT_EQ(std::string(data.begin(), data.end()), "#3100abc");
}

TEST(field_list_test, options_reply_is_the_whole_text_without_line_end) {
  EXPECT_EQ(*value_of(*fields_of("001,IRC,UHR\r\n", 5)).to_text(), "001,IRC,UHR");
}

TEST(field_list_test, empty_and_blank_fields_are_defined) {
  // An empty reply, or one with only a line end, has no fields. A trailing comma adds an empty
  // field, mode 2 trims spaces around fields, an unclosed quote takes the rest of the reply, and a
  // reply with no line end is one field.
  EXPECT_EQ(all_fields(*fields_of("", 11)), std::vector<std::string>{});
  EXPECT_EQ(all_fields(*fields_of("\n", 11)), std::vector<std::string>{});
  EXPECT_EQ(all_fields(*fields_of("a,,b,", 11)), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(all_fields(*fields_of(" a , b\n", 2)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(all_fields(*fields_of("1,\"open", 11)), (std::vector<std::string>{"1", "open"}));
  EXPECT_EQ(all_fields(*fields_of("no terminator", 11)), (std::vector<std::string>{"no terminator"}));
}

TEST(field_list_test, bad_block_replies_fail_with_a_description) {
  struct Case {
    std::string reply;
    std::int32_t mode;
    const char* why_contains;
  } cases[] = {
      {"#3100abc", 6, "announces 100 bytes, but only 3"},
      {"#3100abc", 7, "announces 100 bytes"},
      {"#2x4abcd", 6, "non-digit"},
      {"#0abcd\n", 6, "Indefinite"},
      {"#13abc", 7, "odd number of bytes (3)"},
      {"1.5E-3\n", 7, "does not start"},
      {"", 6, "does not start"},
      {"#12abXYZ", 6, "follow the definite-length block"},
  };
  for (const auto& c : cases) {
    auto list = fields_of(c.reply, c.mode);
    // Cleared so that the error info taken below comes from these two calls.
    com::clear_error_info();
    Variant v;
    std::int32_t count = 0;
    EXPECT_EQ(list->get_Value(&v), com::IO_E_FAILED) << c.reply;
    // A bad block fails get_Count as well as get_Value, both with IO_E_FAILED.
    EXPECT_EQ(list->get_Count(&count), com::IO_E_FAILED) << c.reply;
    auto info = com::take_error_info();
    ASSERT_TRUE(info.has_value()) << c.reply;
    EXPECT_NE(info->description.find(c.why_contains), std::string::npos) << c.reply << " -> " << info->description;
  }
}

TEST(field_list_test, index_past_the_end_fails_and_leaves_the_value_alone) {
  auto list = fields_of("1,2\n", 11);
  Variant v(std::int32_t{42});
  // With two fields, 2 is one past the end, and both failing calls leave v unchanged.
  EXPECT_EQ(list->get_Field(2, &v), com::DISP_E_BADINDEX);
  EXPECT_EQ(list->get_Field(-1, &v), com::DISP_E_BADINDEX);
  EXPECT_EQ(v, Variant(std::int32_t{42}));
  // Two bytes in word mode give exactly one word, so only index 0 exists.
  auto words = fields_of(block_of(std::string{"\x00\x01", 2}), 7);
  EXPECT_EQ(words->get_Field(1, &v), com::DISP_E_BADINDEX);
  ASSERT_EQ(words->get_Field(0, &v), com::S_OK);
  EXPECT_EQ(v, Variant(std::int16_t{1}));
}

TEST(field_list_test, unknown_mode_fails_and_keeps_the_current_one) {
  auto list = fields_of("#12ab", 6);
  // Mode 3 is refused and mode 6 stays, so the count is the 2 data bytes "ab".
  EXPECT_EQ(list->put_Mode(3), com::E_INVALIDARG);
  std::int32_t count = 0;
  EXPECT_EQ(list->get_Count(&count), com::S_OK);
  EXPECT_EQ(count, 2);
}

TEST(field_list_test, null_out_pointers_fail) {
  auto list = fields_of("a", 11);
  EXPECT_EQ(list->get_Value(nullptr), com::E_POINTER);
  EXPECT_EQ(list->get_Count(nullptr), com::E_POINTER);
  EXPECT_EQ(list->get_Field(0, nullptr), com::E_POINTER);
}

TEST(field_list_test, word_block_value_handed_over_is_built_again_when_asked_again) {
  auto list = fields_of(block_of(std::string("\x00\x0a\xff\xfe", 4)) + "\n", 7);
  const Variant first = value_of(*list);
  const Variant second = value_of(*list);
  ASSERT_NE(first.array_if(), nullptr);
  // Equal arrays from two calls show the value is built again each time, not handed over once and
  // lost.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.array_if()->span<std::int16_t>()[1], -2);
  Variant field;
  ASSERT_EQ(list->get_Field(0, &field), com::S_OK);
  EXPECT_EQ(field, Variant(std::int16_t{10}));
}
