// The cells of an added sheet: whatever order they arrive in and however often they change,
// the sheet answers and lists them as a plain map of cells would.
#include "office/worksheet.h"

#include <map>
#include <random>

#include <gtest/gtest.h>

namespace office {
namespace {

CellAddress at(std::uint32_t row, std::uint32_t column) { return CellAddress::from(row, column).value(); }

TEST(worksheet_test, cells_written_in_any_order_read_and_list_back_as_written) {
  Worksheet sheet("Data", true);
  std::map<CellAddress, Cell> expected;
  std::mt19937 random(7);
  // Few rows and columns, so that cells are met again: values replace values, texts go and
  // come back, formats change on cells with and without values.
  std::uniform_int_distribution<std::uint32_t> row(1, 60), column(1, 9), action(0, 6);
  const char* formats[] = {"0.00E+00", "0.000", "General"};
  for (int step = 0; step < 4000; ++step) {
    const CellAddress where = at(row(random), column(random));
    Cell& cell = expected[where];
    switch (action(random)) {
      case 0:
      case 1:
        ASSERT_EQ(sheet.set_number(where, step * 0.25), com::S_OK);
        cell.value = step * 0.25;
        break;
      case 2:
        ASSERT_EQ(sheet.set_text(where, "text " + std::to_string(step)), com::S_OK);
        cell.value = "text " + std::to_string(step);
        break;
      case 3:
        ASSERT_EQ(sheet.clear_value(where), com::S_OK);
        cell.value = std::monostate{};
        break;
      case 4:
        ASSERT_EQ(sheet.set_number_format(where, formats[step % 3]), com::S_OK);
        cell.style.number_format = formats[step % 3];
        break;
      case 5:
        ASSERT_EQ(sheet.set_bold(where, step % 2 == 0), com::S_OK);
        cell.style.bold = step % 2 == 0;
        break;
      default:
        ASSERT_EQ(sheet.set_alignment(where, HorizontalAlignment::center), com::S_OK);
        ASSERT_EQ(sheet.set_underline(where, true), com::S_OK);
        cell.style.alignment = HorizontalAlignment::center;
        cell.style.underline = true;
        break;
    }
    if (step == 2000) sheet.mark_written();  // a saved sheet takes further changes alike
  }
  std::vector<std::pair<CellAddress, Cell>> listed;
  sheet.for_each_cell([&](CellAddress where, const Cell& cell) { listed.emplace_back(where, cell); });
  ASSERT_EQ(listed.size(), expected.size());
  auto want = expected.begin();
  for (const auto& [where, cell] : listed) {  // row by row, as the map orders them
    SCOPED_TRACE(where.text());
    EXPECT_EQ(where, want->first);
    EXPECT_EQ(cell.value, want->second.value);
    EXPECT_EQ(cell.style, want->second.style);
    const auto one = sheet.cell(where);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->value, want->second.value);
    ++want;
  }
  EXPECT_FALSE(sheet.cell(at(61, 1)));
  EXPECT_FALSE(sheet.cell(at(1, 10)));
  std::uint32_t last_row = 0, last_column = 0;
  for (const auto& [where, cell] : expected) {
    last_row = std::max(last_row, where.row());
    last_column = std::max(last_column, where.column());
  }
  EXPECT_EQ(sheet.extent(), at(last_row, last_column));
  EXPECT_FALSE(Worksheet("Empty", true).extent());
}

}  // namespace
}  // namespace office
