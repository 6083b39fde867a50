/*
 * ParseOnOff is case- and word-sensitive: "ON", "On", "1" and "NORM" count as on, even with line
 * ends around them, while "on", "ONE", "0", " 10" and the empty text count as off. ChannelKeyword
 * and ResponseKeyword build "CHANn" and "RESPn". Outside their range (5 for channels, 0 for
 * responses) both fail with the ANALOGCHANNELS enumeration message.
 */
#include "server/keywords47310.h"

#include <gtest/gtest.h>

#include "failure_of.h"

namespace {

using server::CKeywords47310;

TEST(keywords47310_test, on_off_replies) {
  for (const char* on : {"ON\n", "On", "1\n", "NORM\r\n", "\nON 2"}) EXPECT_TRUE(CKeywords47310::ParseOnOff(on)) << on;
  for (const char* off : {"OFF\n", "on", "0", "", "ONE", " 10"}) EXPECT_FALSE(CKeywords47310::ParseOnOff(off)) << off;
  EXPECT_EQ(CKeywords47310::OnOffKeyword(true), "ON");
  EXPECT_EQ(CKeywords47310::OnOffKeyword(false), "OFF");
}

TEST(keywords47310_test, keywords_of_channels_and_responses) {
  CKeywords47310 keywords;
  EXPECT_EQ(keywords.ChannelKeyword(1), "CHAN1");
  EXPECT_EQ(keywords.ResponseKeyword(4), "RESP4");
  EXPECT_EQ(server::test::failure_of([&] { keywords.ChannelKeyword(5); }),
            "The enumeration value 5 is not recognized as a member of the ANALOGCHANNELS enumeration.");
  EXPECT_EQ(server::test::failure_of([&] { keywords.ResponseKeyword(0); }),
            "The enumeration value 0 is not recognized as a member of the ANALOGCHANNELS enumeration.");
}

}  // namespace
