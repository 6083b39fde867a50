/*
 * Tests the writer that lays transfer results into a spreadsheet from a starting cell given as row
 * then column, recorded by an in-memory sheet. WriteItem puts the label with its units above the
 * value, centres both and moves the row down by its advance. WriteGroupHeader writes a bold,
 * underlined, centred heading and moves two rows. WriteArrayBlock writes a table from the starting
 * row and moves the column past it. A failure throws TransferFailure and leaves the position and
 * screen updating as they were.
 */
#include "control/transferwriter.h"

#include <gtest/gtest.h>

#include "control/testing/recording_spreadsheet.h"
#include "control/testing/scripted_server.h"
#include "control/transferfailure.h"

namespace {

using com::Variant;
using control::TransferWriter;
using control::testing::RecordingSpreadsheet;

TEST(transferwriter_test, an_item_writes_label_and_units_over_its_value_and_moves_on) {
  RecordingSpreadsheet sheet;
  TransferWriter out(sheet, {3, 2}, false);
  out.WriteItem("Rise Time", Variant(2.5), " (nS)", 3);
  EXPECT_EQ(sheet.value("B3"), Variant("Rise Time (nS)"));
  EXPECT_EQ(sheet.value("B4"), Variant(2.5));
  EXPECT_EQ(sheet.cell("B3")->alignment, control::kAlignCenter);
  EXPECT_EQ(sheet.cell("B4")->alignment, control::kAlignCenter);
  // From row 3 an advance of 3 gives row 6: the label is in B3, the value in B4, and B5 stays
  // empty.
  EXPECT_EQ(out.row(), 6);
  // Advance 1: the next line writes over the empty value cell.
  out.WriteItem("Right Module", Variant(""), "", 1);
  out.WriteItem("Model: None", Variant(""), "", 2);
  EXPECT_EQ(sheet.value("B6"), Variant("Right Module"));
  EXPECT_EQ(sheet.value("B7"), Variant("Model: None"));
  // Row 6 plus 1 is 7 and plus 2 is 9, so the second label lands in B7.
  EXPECT_EQ(out.row(), 9);
  EXPECT_TRUE(sheet.screen_updating());
}

TEST(transferwriter_test, scientific_notation_formats_numbers_but_not_percentages_or_text) {
  struct Case {
    bool scientific;
    Variant value;
    std::string units;
    std::string format;
  };
  const Case cases[] = {
      {true, Variant(2.5), " (nS)", "0.00E+00"},
      {true, Variant(12.0), " (%)", ""},
      {true, Variant("N/A"), "", ""},
      {false, Variant(2.5), " (nS)", ""},
  };
  for (const auto& c : cases) {
    RecordingSpreadsheet sheet;
    TransferWriter out(sheet, {1, 1}, c.scientific);
    out.WriteItem("x", c.value, c.units, 3);
    // Only a number whose units are not a percentage gets the scientific format, and only on the
    // value cell A2; the label cell A1 never gets it.
    EXPECT_EQ(sheet.cell("A2")->number_format, c.format) << c.units;
    EXPECT_EQ(sheet.cell("A1")->number_format, "");
  }
}

TEST(transferwriter_test, a_heading_is_bold_underlined_and_takes_two_rows) {
  RecordingSpreadsheet sheet;
  TransferWriter out(sheet, {1, 4}, false);
  out.WriteGroupHeader("Markers");
  const auto* cell = sheet.cell("D1");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->value, Variant("Markers"));
  EXPECT_TRUE(cell->bold);
  EXPECT_TRUE(cell->underline);
  EXPECT_EQ(cell->alignment, control::kAlignCenter);
  EXPECT_EQ(out.row(), 3);
}

TEST(transferwriter_test, a_block_starts_at_the_start_row_and_moves_the_column_past_it) {
  RecordingSpreadsheet sheet;
  TransferWriter out(sheet, {3, 2}, false);
  out.WriteGroupHeader("moves the row, not the block");
  auto range = out.WriteArrayBlock(control::testing::waveform_column("Time", {0.0, 1e-9}));
  // Heading, 0.0 and 1e-9 fill B3 to B5. The group header had already moved the row to 5, yet the
  // block still starts at the start row.
  EXPECT_EQ(range, (control::CellRange{{3, 2}, {5, 2}}));
  EXPECT_EQ(sheet.value("B3"), Variant("Time"));
  EXPECT_EQ(sheet.value("B5"), Variant(1e-9));
  EXPECT_EQ(out.column(), 3);
  // Not a table: refused before anything is written.
  EXPECT_THROW(out.WriteArrayBlock(com::SafeArray::vector(com::VarType::R8, 2)), control::TransferFailure);
  EXPECT_EQ(out.column(), 3);
}

TEST(transferwriter_test, screen_updating_comes_back_when_a_cell_fails) {
  RecordingSpreadsheet sheet;
  TransferWriter out(sheet, {1, 1}, false);
  // Failing the alignment call makes WriteItem throw, yet the writer still turns screen updating
  // back on and does not advance the row.
  sheet.fail_next("put_HorizontalAlignment", com::E_FAIL);
  EXPECT_THROW(out.WriteItem("x", Variant(1.0), "", 3), control::TransferFailure);
  EXPECT_TRUE(sheet.screen_updating());
  EXPECT_EQ(out.row(), 1);
}

}  // namespace
