#include "reply_scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace {

using iosocket::ReplyScanner;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The reply's length when the whole text arrives at once, and when it arrives a byte at a
// time (each prefix scanned in turn, as a stream delivers it).
void expect_reply_end(const std::string& text, std::optional<std::size_t> expected, int terminator = '\n') {
  ReplyScanner whole(terminator);
  EXPECT_EQ(whole.scan(bytes_of(text)), expected) << text;
  ReplyScanner piecewise(terminator);
  std::optional<std::size_t> found;
  for (std::size_t n = 1; n <= text.size() && !found; ++n) found = piecewise.scan(bytes_of(text.substr(0, n)));
  EXPECT_EQ(found, expected) << "byte by byte: " << text;
}

TEST(reply_scanner_test, a_reply_ends_at_the_first_line_feed_outside_a_block) {
  expect_reply_end("1.25E-3\n", 8);
  expect_reply_end("A,B\nC\n", 4);
  expect_reply_end("#15a\nb\nc\n", 9);            // the block's line feeds are data
  expect_reply_end("#15a\nb\nc", std::nullopt);   // the block is whole, its terminator is not
  expect_reply_end("#210\n\n\n\n\n\n\n\n\n\n\n", 15);
  expect_reply_end("1,#13\n\n\n\n", 9);           // a block as a later element
  expect_reply_end("#15ab", std::nullopt);        // a block shorter than its header
  expect_reply_end("#", std::nullopt);
  expect_reply_end("#0ab\n", 5);                  // no definite-length block: text
  expect_reply_end("#HFF\n", 5);
  expect_reply_end("A#15\n", 5);                  // '#' inside a token starts no block
  expect_reply_end("abc", std::nullopt);
  expect_reply_end("abc;", std::nullopt, -1);     // no terminator: never ends by itself
  expect_reply_end("abc;def", 4, ';');
}

TEST(reply_scanner_test, a_started_block_tells_where_it_ends) {
  ReplyScanner scanner('\n');
  const std::string start = "#6100000ab";
  EXPECT_FALSE(scanner.scan(bytes_of(start)));
  EXPECT_EQ(scanner.block_end(), 8u + 100000u);
}

}  // namespace
