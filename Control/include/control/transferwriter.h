// The cell-writing primitives of a transfer and the cell pointers they move: a label over
// its value, a group heading, a block of columns. Every call that fails throws
// TransferFailure.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/variant.h"
#include "control/spreadsheet.h"

namespace control {

class TransferWriter {
 public:
  // The pointers start at the start cell.
  TransferWriter(Spreadsheet& sheet, CellIndex start, bool scientific)
      : sheet_(sheet), start_row_(start.row), row_(start.row), column_(start.column), scientific_(scientific) {}

  // label + units at the current cell, the value below it, both centred; a number gets the
  // scientific format when it is asked for and the units are not " (%)". Then the current
  // row moves on by row_advance: 2 leaves the pair, 3 an empty row after it, 1 lets the
  // next item write over the (empty) value cell.
  void WriteItem(std::string_view label, const com::Variant& value, std::string_view units, std::int16_t row_advance);
  // Centred, bold and underlined; the current row moves on by 2.
  void WriteGroupHeader(std::string_view text);
  // A two-dimensional array (rows by columns) with its first element at the start row of
  // the current column; the current column moves past it. Returns the range written.
  CellRange WriteArrayBlock(const com::SafeArray& block);

  // The current column's width times factor.
  void widen(const CellRange& range, double factor);

  Spreadsheet& sheet() const { return sheet_; }
  std::int32_t start_row() const { return start_row_; }
  std::int32_t row() const { return row_; }
  std::int32_t column() const { return column_; }
  bool scientific() const { return scientific_; }
  // After a measurement column: the next column, from the start row.
  void next_column() {
    ++column_;
    row_ = start_row_;
  }

 private:
  Spreadsheet& sheet_;
  std::int32_t start_row_;
  std::int32_t row_;
  std::int32_t column_;
  bool scientific_;
};

}  // namespace control
