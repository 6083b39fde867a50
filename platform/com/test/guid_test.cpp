/*
 * Checks that Guid parses braced hexadecimal text in either case, prints it back in upper case,
 * and compares and hashes by value. It also checks that hresult_text names known codes and falls
 * back to bare hex for other codes.
 */
#include "com/guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "com/hresult.h"

namespace {

TEST(guid_test, parses_any_case_and_formats_upper_case) {
  auto g = com::Guid::parse("{aff8d8ee-ce0d-11d3-98bb-00108301cb39}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->data1, 0xAFF8D8EEu);
  EXPECT_EQ(g->data2, 0xCE0D);
  EXPECT_EQ(g->data3, 0x11D3);
  EXPECT_EQ(g->data4[0], 0x98);
  EXPECT_EQ(g->data4[7], 0x39);
  EXPECT_EQ(g->to_string(), "{AFF8D8EE-CE0D-11D3-98BB-00108301CB39}");
  // Parsing the printed form gives the same value, so to_string and parse round-trip.
  EXPECT_EQ(com::Guid::parse(g->to_string()), g);
}

TEST(guid_test, rejects_malformed_text) {
  // Each entry breaks one rule: no text at all, empty braces, no braces, one digit short, one
  // digit extra, an underscore for a dash, a non-hex G, and parentheses for braces.
  for (const char* bad : {"", "{}", "AFF8D8EE-CE0D-11D3-98BB-00108301CB39",
                          "{AFF8D8EE-CE0D-11D3-98BB-00108301CB3}", "{AFF8D8EE-CE0D-11D3-98BB-00108301CB390}",
                          "{AFF8D8EE_CE0D-11D3-98BB-00108301CB39}", "{AFF8D8EG-CE0D-11D3-98BB-00108301CB39}",
                          "(AFF8D8EE-CE0D-11D3-98BB-00108301CB39)"})
    EXPECT_FALSE(com::Guid::parse(bad)) << bad;
}

TEST(guid_test, compares_and_hashes) {
  constexpr auto a = com::Guid::literal("{00000000-0000-0000-C000-000000000046}");
  constexpr auto b = com::Guid::literal("{00000000-0000-0000-C000-000000000047}");
  EXPECT_NE(a, b);
  EXPECT_LT(a, b);
  EXPECT_TRUE(com::kNullGuid.is_null());
  // The second copy of a hashes and compares equal to the first, so the set holds two entries.
  std::unordered_set<com::Guid> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

TEST(hresult_test, prints_names_and_hex) {
  EXPECT_EQ(com::hresult_text(com::E_FAIL), "0x80004005 (E_FAIL)");
  EXPECT_EQ(com::hresult_text(com::DISP_E_EXCEPTION), "0x80020009 (DISP_E_EXCEPTION)");
  EXPECT_EQ(com::hresult_text(com::SELFREG_E_CLASS), "0x80040201 (SELFREG_E_CLASS)");
  EXPECT_EQ(com::hresult_text(com::IO_E_TIMEOUT), "0x80040501 (IO_E_TIMEOUT)");
  EXPECT_EQ(com::hresult_name(com::IO_E_FIND_EXPRESSION), "IO_E_FIND_EXPRESSION");
  // A code without a name prints as hex alone.
  EXPECT_EQ(com::hresult_text(com::make_hresult(0x80040999)), "0x80040999");
  EXPECT_TRUE(com::failed(com::E_UNEXPECTED));
  EXPECT_TRUE(com::succeeded(com::S_FALSE));
}

}  // namespace
