/*
 * Writes labelled values, group headers and array blocks into a Spreadsheet at a cursor of row_
 * and column_ that moves after each write. Every Spreadsheet call goes through check, so the first
 * failing call ends the write. WriteItem also turns screen updating off for its duration and
 * restores the previous setting on the way out.
 */
#include "control/transferwriter.h"

#include <string>

#include "com/errorinfo.h"
#include "control/transferfailure.h"

namespace control {

namespace {

// Screen updating is off while an item is written and comes back as it was, also when a
// call in between fails.
class ScreenUpdatingOff {
 public:
  // was_ is read before the change; if reading or switching off fails, the constructor exits and
  // the destructor does not run, so nothing is restored.
  explicit ScreenUpdatingOff(Spreadsheet& sheet) : sheet_(sheet), was_(check(sheet.get_ScreenUpdating())) {
    check(sheet_.put_ScreenUpdating(false));
  }
  // The restore's result is dropped, because a destructor that threw while a failure is already
  // leaving would end the program.
  ~ScreenUpdatingOff() { (void)sheet_.put_ScreenUpdating(was_); }
  ScreenUpdatingOff(const ScreenUpdatingOff&) = delete;
  ScreenUpdatingOff& operator=(const ScreenUpdatingOff&) = delete;

 private:
  Spreadsheet& sheet_;
  bool was_;
};

bool is_number(const com::Variant& v) {
  switch (v.type()) {
    case com::VarType::R8:
    case com::VarType::R4: return true;
    default: return false;
  }
}

}  // namespace

void TransferWriter::WriteItem(std::string_view label, const com::Variant& value, std::string_view units,
                               std::int16_t row_advance) {
  ScreenUpdatingOff quiet(sheet_);
  auto heading = CellRange::cell({row_, column_});
  auto below = CellRange::cell({row_ + 1, column_});
  check(sheet_.put_Value(heading, com::Variant(std::string(label) + std::string(units))));
  check(sheet_.put_HorizontalAlignment(heading, kAlignCenter));
  check(sheet_.put_HorizontalAlignment(below, kAlignCenter));
  check(sheet_.put_Value(below, value));
  // The scientific format applies only to R8 and R4 values, not to the " (%)" units, and only when
  // scientific_ is set; e.g. 0.0012 labelled " (V)" gets it, while a percentage keeps the host's
  // format.
  if (is_number(value) && units != " (%)" && scientific_) check(sheet_.put_NumberFormat(below, kScientificFormat));
  row_ += row_advance;
}

void TransferWriter::WriteGroupHeader(std::string_view text) {
  auto cell = CellRange::cell({row_, column_});
  check(sheet_.put_Value(cell, com::Variant(text)));
  check(sheet_.put_HorizontalAlignment(cell, kAlignCenter));
  check(sheet_.put_FontBold(cell, true));
  check(sheet_.put_FontUnderline(cell, true));
  row_ += 2;
}

CellRange TransferWriter::WriteArrayBlock(const com::SafeArray& block) {
  if (block.dims() != 2 || block.size() == 0)
    throw TransferFailure{com::report_error(com::E_INVALIDARG, "A block of cells needs a table of rows and columns.")};
  auto rows = static_cast<std::int32_t>(block.bounds()[0].count);
  auto columns = static_cast<std::int32_t>(block.bounds()[1].count);
  // The block is anchored at start_row_, not row_, and blocks go left to right; e.g. a 3 by 2
  // block at start_row_ 5, column_ 1 fills (5,1) to (7,2) and moves column_ to 3.
  CellRange range{{start_row_, column_}, {start_row_ + rows - 1, column_ + columns - 1}};
  check(sheet_.put_Value(range, com::Variant(block)));
  column_ += columns;
  return range;
}

void TransferWriter::widen(const CellRange& range, double factor) {
  double width = check(sheet_.get_ColumnWidth(range));
  // The new width is the current one times factor; e.g. 8.5 with factor 2 becomes 17.
  check(sheet_.put_ColumnWidth(range, width * factor));
}

}  // namespace control
