/*
 * Tests the definite-length block helpers. A block is "#", one digit giving how many length digits
 * follow, those length digits, then the data. The tests cover parsing a whole block, reading only
 * its header before the data has arrived, rejecting malformed headers with a reason in why,
 * allowing only a line end after a reply block, and round-tripping make_block through the parser.
 */
#include "ioutils/block.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(block_test, parses_header_and_data_and_leaves_what_follows) {
  // '2' says two length digits follow and "10" is the length, so the header is 4 bytes and the
  // block 14. "\nrest" is left outside the block.
  const auto reply = bytes("#210ABCDEFGHIJ\nrest");
  auto block = ioutils::parse_block(reply);
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block->header_len, 4u);
  EXPECT_EQ(std::string(block->data.begin(), block->data.end()), "ABCDEFGHIJ");
  EXPECT_EQ(block->size(), 14u);
}

TEST(block_test, header_is_read_from_the_start_of_a_reply_before_its_data_arrived) {
  // '9' length digits give 999999999 and an 11-byte header, the longest possible. The two data
  // bytes present are not enough, but the header still parses.
  auto header = ioutils::parse_block_header(bytes("#9999999999AB"));
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->header_len, ioutils::kLongestBlockHeader);
  EXPECT_EQ(header->length, 999999999u);
  EXPECT_EQ(header->size(), 999999999u + 11u);
  std::string why;
  // '4' announces four length digits but only one follows.
  EXPECT_EQ(ioutils::parse_block_header(bytes("#41"), &why).hr(), com::IO_E_FAILED);
  EXPECT_NE(why.find("cut short"), std::string::npos);
}

TEST(block_test, rejects_malformed_headers_with_a_description) {
  struct Case {
    const char* reply;
    const char* why_contains;
  } cases[] = {
      {"", "does not start"},
      {"ABC", "does not start"},
      {"#", "no length digit"},
      {"#x12", "no length digit"},
      {"#0abc\n", "Indefinite"},
      {"#3", "cut short"},
      {"#31", "cut short"},
      {"#2a5hello", "non-digit"},
      {"#2-5hello", "non-digit"},
      {"#15abc", "announces 5 bytes, but only 3"},
      {"#9999999999", "announces 999999999"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto block = ioutils::parse_block(bytes(c.reply), &why);
    EXPECT_EQ(block.hr(), com::IO_E_FAILED) << c.reply;
    EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.reply << " -> " << why;
  }
}

TEST(block_test, reply_block_allows_only_a_line_end_after_the_data) {
  EXPECT_TRUE(ioutils::parse_reply_block(bytes("#13abc")).ok());
  EXPECT_TRUE(ioutils::parse_reply_block(bytes("#13abc\n")).ok());
  EXPECT_TRUE(ioutils::parse_reply_block(bytes("#13abc\r\n")).ok());
  std::string why;
  EXPECT_FALSE(ioutils::parse_reply_block(bytes("#13abcdef"), &why).ok());
  EXPECT_NE(why.find("3 bytes follow"), std::string::npos);
}

TEST(block_test, make_block_round_trips_through_the_parser) {
  // Sizes 9 and 10 cross from one length digit to two.
  for (std::size_t n : {0u, 1u, 9u, 10u, 1234u}) {
    std::vector<std::uint8_t> data(n, 0x5A);
    auto framed = ioutils::make_block(data);
    ASSERT_TRUE(framed.ok());
    auto block = ioutils::parse_reply_block(*framed);
    ASSERT_TRUE(block.ok()) << n;
    EXPECT_EQ(block->data.size(), n);
    EXPECT_EQ(block->size(), framed->size());
  }
  const auto hi = ioutils::make_block(bytes("hi"));
  EXPECT_EQ(std::string(hi->begin(), hi->end()), "#12hi");
}
