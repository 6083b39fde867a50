#include "com/ascii.h"

#include <gtest/gtest.h>

namespace {

// Only ASCII letters fold: the bytes of UTF-8 sequences and the punctuation between the
// upper- and lower-case runs compare as they are.
TEST(ascii_test, only_ascii_letters_fold) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"QorNI488.QorNI488", "qorni488.QORNI488", true}, {"GPIB0::7::INSTR", "gpib0::7::instr", true},
      {"Ärger", "ärger", false},                        {"\xC4", "\xE4", false},
      {"[", "{", false},                                {"@", "`", false},
      {"abc", "abcd", false},                           {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(com::ascii::equals_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;

  EXPECT_TRUE(com::ascii::starts_with_nocase("gpib0::7", "GPIB"));
  EXPECT_FALSE(com::ascii::starts_with_nocase("GPI", "GPIB"));
  // Names equal without case are equivalent in the order, which sorts as lower case does.
  EXPECT_FALSE(com::ascii::less_nocase("ABC", "abc"));
  EXPECT_FALSE(com::ascii::less_nocase("abc", "ABC"));
  EXPECT_TRUE(com::ascii::less_nocase("_", "a"));
  EXPECT_FALSE(com::ascii::less_nocase("Z", "_"));
}

}  // namespace
