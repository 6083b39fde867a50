/*
 * Checks CellAddress parsing and construction: A1-style text with optional dollar signs and
 * letters in either case, the sheet's row and column limits, and the column names, which count in
 * base 26 with no zero digit. Every refusal comes back as E_INVALIDARG with the message "is not a
 * cell address".
 */
#include "office/cell_address.h"

#include <gtest/gtest.h>

#include "office_fixture.h"

namespace office {
namespace {

TEST(cell_address_test, parses_addresses_a_spreadsheet_accepts) {
  struct Case {
    const char* text;
    std::uint32_t row, column;
    const char* shown;
  };
  // The last cell, $xfd1048576, is column 16384 and row 1048576; text() drops the dollar signs and
  // writes the letters in upper case.
  for (const Case& c : {Case{"A1", 1, 1, "A1"}, Case{"b3", 3, 2, "B3"}, Case{"$B$3", 3, 2, "B3"}, Case{"Z9", 9, 26, "Z9"},
                        Case{"AA10", 10, 27, "AA10"}, Case{"$xfd1048576", 1048576, 16384, "XFD1048576"},
                        Case{"C$7", 7, 3, "C7"}}) {
    auto at = CellAddress::parse(c.text);
    ASSERT_TRUE(at) << c.text;
    EXPECT_EQ(at->row(), c.row) << c.text;
    EXPECT_EQ(at->column(), c.column) << c.text;
    EXPECT_EQ(at->text(), c.shown);
  }
  // text(true) puts a dollar sign before both the column and the row.
  EXPECT_EQ(CellAddress::parse("AB12")->text(true), "$AB$12");
}

TEST(cell_address_test, refuses_what_is_no_single_cell_with_a_clear_error) {
  // The refusals include ranges, sheet prefixes, spaces, a non-ASCII letter, five letters, and one
  // past each limit (XFE1 and A1048577).
  for (const char* text : {"", "A", "7", "A0", "XFE1", "A1048577", "A1:B2", "$", "$A$", "A$", "A 1", " A1", "A1 ",
                           "Sheet1!A1", "AAAAA1", "A123456789", "1A", "A-1", "Ä1"}) {
    auto at = CellAddress::parse(text);
    ASSERT_FALSE(at) << text;
    EXPECT_EQ(at.hr(), com::E_INVALIDARG);
    EXPECT_NE(testing::last_error().find("is not a cell address"), std::string::npos) << text;
  }
}

TEST(cell_address_test, rows_and_columns_outside_the_sheet_are_refused) {
  EXPECT_TRUE(CellAddress::from(1, 1));
  EXPECT_TRUE(CellAddress::from(kMaxRows, kMaxColumns));
  for (auto [row, column] : {std::pair<std::int64_t, std::int64_t>{0, 1}, {1, 0}, {kMaxRows + 1, 1}, {1, kMaxColumns + 1},
                             {-1, 5}})
    EXPECT_FALSE(CellAddress::from(row, column)) << row << "," << column;
}

// Column names are bijective base 26: Z is 26, AA is 1·26+1 = 27, ZZ is 26·26+26 = 702, and AAA
// follows at 703.
TEST(cell_address_test, column_names_count_in_letters_without_zero) {
  for (auto [column, name] : {std::pair<std::uint32_t, const char*>{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"},
                              {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}}) {
    EXPECT_EQ(column_name(column), name);
    // Each name parses back to its number, so column_name and parse agree in both directions.
    EXPECT_EQ(CellAddress::parse(std::string(name) + "1")->column(), column);
  }
}

}  // namespace
}  // namespace office
