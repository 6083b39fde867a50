/*
 * Checks that FirmwareVersion::parse() accepts revision strings and orders them by their letter
 * first and then by each numeric part as a number. It also checks that text which is not a
 * revision is refused.
 */
#include "firmware_version.h"

#include <gtest/gtest.h>

namespace gpibsim::detail {
namespace {

TEST(firmware_version_test, orders_by_letter_then_numeric_parts) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"A.02.00", "A.02.01", true}, {"A.02.00", "B.01.00", true},  {"A.02.00", "A.02.00", false},
      {"A.9.00", "A.10.00", true},  {"A.02", "A.02.00", true},     {"a.02.00", "A.02.01", true},
      {"B.01.00", "A.99.99", false},
  };
  for (const auto& c : cases) {
    const auto a = FirmwareVersion::parse(c.a);
    const auto b = FirmwareVersion::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(*a < *b, c.less) << c.a << " < " << c.b;
  }
}

TEST(firmware_version_test, rejects_text_that_is_no_revision) {
  // The refused texts are: empty, no letter, an empty part, a non-digit part, a trailing dot and a
  // negative part.
  for (const char* text : {"", "4.00", "A..1", "A.x", "A.02.", "A.-1"}) {
    EXPECT_FALSE(FirmwareVersion::parse(text)) << text;
  }
}

}  // namespace
}  // namespace gpibsim::detail
