/*
 * Implements the in-memory spreadsheet the transfer tests write into. Each host member first
 * consults a queue of scripted failures: failure takes the first entry queued for that member's
 * name, reports its HRESULT with a description and removes it, so each queued failure fires once.
 * Cell writes go through each_cell, which visits every cell of a range on the active sheet and
 * creates entries as it goes. put_Value also accepts a two-dimensional table matching the range.
 * Addresses are parsed to row and column within the host's limits, and sheet names are compared
 * without regard to case.
 */
#include "control/testing/recording_spreadsheet.h"

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"

namespace control::testing {

std::optional<CellIndex> parse_address(std::string_view address) {
  std::size_t at = 0;
  // One optional dollar sign is skipped before the letters and one before the digits, so both B3
  // and $B$3 parse.
  auto skip_dollar = [&] {
    if (at < address.size() && address[at] == '$') ++at;
  };
  skip_dollar();
  std::int64_t column = 0;
  std::size_t letters = 0;
  // Letters are read as a base-26 number with A as 1, so AB is 1*26+2 = 28 and XFD is 16384; lower
  // case reads the same as upper.
  for (; at < address.size() && com::ascii::to_upper(address[at]) >= 'A' && com::ascii::to_upper(address[at]) <= 'Z';
       ++at, ++letters)
    column = column * 26 + (com::ascii::to_upper(address[at]) - 'A' + 1);
  skip_dollar();
  std::int64_t row = 0;
  std::size_t digits = 0;
  // At most eight digits are read, so a ninth leaves unread text and the address is refused.
  for (; at < address.size() && address[at] >= '0' && address[at] <= '9' && digits < 8; ++at, ++digits)
    row = row * 10 + (address[at] - '0');
  // The host's sheet: columns A to XFD, rows 1 to 1048576.
  if (at != address.size() || letters == 0 || letters > 3 || digits == 0 || column > 16384 || row < 1 || row > 1048576)
    return std::nullopt;
  return CellIndex{static_cast<std::int32_t>(row), static_cast<std::int32_t>(column)};
}

RecordingSpreadsheet::RecordingSpreadsheet(std::vector<std::string> sheets) {
  for (auto& name : sheets) sheets_.push_back(RecordedSheet{std::move(name), {}, {}, {}, {}});
  // An empty list of names still gives one sheet, Sheet1, so active_ starting at 0 points at a
  // sheet.
  if (sheets_.empty()) sheets_.push_back(RecordedSheet{"Sheet1", {}, {}, {}, {}});
}

const RecordedCell* RecordingSpreadsheet::cell(std::string_view address) const {
  auto at = parse_address(address);
  if (!at) return nullptr;
  // Reading through the const active() means an unwritten cell gives null instead of creating an
  // entry.
  auto found = active().cells.find({at->row, at->column});
  return found == active().cells.end() ? nullptr : &found->second;
}

com::Variant RecordingSpreadsheet::value(std::string_view address) const {
  const RecordedCell* c = cell(address);
  return c ? c->value : com::Variant();
}

double RecordingSpreadsheet::column_width(std::int32_t column) const {
  auto found = active().column_widths.find(column);
  return found == active().column_widths.end() ? kStandardWidth : found->second;
}

com::HRESULT RecordingSpreadsheet::failure(std::string_view member) {
  // The first queued entry for the member is taken, so two fail_next calls for one member fail its
  // next two calls in order.
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->first != member) continue;
    com::HRESULT hr = it->second;
    failures_.erase(it);
    return com::report_error(hr, fmt::format("{} failed as the test asked.", member));
  }
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::WorksheetsAdd() {
  if (com::HRESULT hr = failure("WorksheetsAdd"); com::failed(hr)) return hr;
  // The host names a new sheet after the count of sheets it has added.
  std::string name;
  // The candidate is the sheet count plus the running count of additions, and it is raised again
  // while it clashes with any name. With Sheet1 alone the first add gives Sheet2; the next tries 2
  // + 2, Sheet4.
  do {
    name = fmt::format("Sheet{}", sheets_.size() + static_cast<std::size_t>(++added_));
  } while ([&] {
    for (const auto& s : sheets_)
      if (com::ascii::equals_nocase(s.name, name)) return true;
    return false;
  }());
  // The new sheet goes in before the active one; active_ is unchanged, so the new sheet becomes
  // the active one.
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(active_), RecordedSheet{name, {}, {}, {}, {}});
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::put_Name(std::string_view name) {
  if (com::HRESULT hr = failure("put_Name"); com::failed(hr)) return hr;
  // The active sheet is skipped, so it may be renamed to its own name in another case. A taken
  // name is reported before the rules on names are checked.
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    if (i != active_ && com::ascii::equals_nocase(sheets_[i].name, name))
      return com::report_error(kNameTaken, "That name is already taken. Try a different one.");
  // A name must have 1 to 31 characters and none of colon, backslash, slash, question mark,
  // asterisk or square brackets.
  if (name.empty() || name.size() > 31 || name.find_first_of(":\\/?*[]") != std::string_view::npos)
    return com::report_error(kNameTaken, fmt::format("'{}' is not a name a sheet can have.", name));
  sheet().name = std::string(name);
  return com::S_OK;
}

com::Result<CellIndex> RecordingSpreadsheet::RangeCell(std::string_view address) {
  if (com::HRESULT hr = failure("RangeCell"); com::failed(hr)) return com::Result<CellIndex>::fail(hr);
  auto at = parse_address(address);
  if (!at)
    return com::Result<CellIndex>::fail(
        com::report_error(kNameTaken, fmt::format("'{}' is not the address of a cell.", address)));
  return *at;
}

com::Result<com::Variant> RecordingSpreadsheet::get_Value(const CellRange& range) {
  if (com::HRESULT hr = failure("get_Value"); com::failed(hr)) return com::Result<com::Variant>::fail(hr);
  // Only the top-left cell of the range is read, and an unwritten cell reads as empty.
  auto found = sheet().cells.find({range.first.row, range.first.column});
  return found == sheet().cells.end() ? com::Variant() : found->second.value;
}

com::HRESULT RecordingSpreadsheet::each_cell(std::string_view member, const CellRange& range,
                                             const std::function<void(RecordedCell&)>& apply) {
  // The queued failure is checked before the range, so it is taken even when the range would also
  // be refused.
  if (com::HRESULT hr = failure(member); com::failed(hr)) return hr;
  if (range.last.row < range.first.row || range.last.column < range.first.column)
    return com::report_error(com::E_INVALIDARG, "The range is empty.");
  for (auto r = range.first.row; r <= range.last.row; ++r)
    for (auto c = range.first.column; c <= range.last.column; ++c) apply(sheet().cells[{r, c}]);
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::put_Value(const CellRange& range, const com::Variant& value) {
  const com::SafeArray* block = value.array_if();
  // A value that is not a table goes into every cell of the range. A table skips each_cell, so the
  // queued failure is checked separately below.
  if (!block) return each_cell("put_Value", range, [&](RecordedCell& c) { c.value = value; });
  if (com::HRESULT hr = failure("put_Value"); com::failed(hr)) return hr;
  auto rows = range.last.row - range.first.row + 1;
  auto columns = range.last.column - range.first.column + 1;
  // The table must have two dimensions with as many rows and columns as the range; for example,
  // B3:B5 needs a table of 3 rows by 1 column.
  if (block->dims() != 2 || rows < 1 || columns < 1 || block->bounds()[0].count != static_cast<std::uint32_t>(rows) ||
      block->bounds()[1].count != static_cast<std::uint32_t>(columns))
    return com::report_error(com::E_INVALIDARG, "The table does not have the size of the range.");
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t k = 0; k < columns; ++k) {
      // Indices are offset by each dimension's lower bound, so a table fills from the range's
      // top-left whatever its base. An element that get does not return is written as empty.
      auto element = block->get({block->lower(0) + r, block->lower(1) + k});
      sheet().cells[{range.first.row + r, range.first.column + k}].value = element ? *element : com::Variant();
    }
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::put_HorizontalAlignment(const CellRange& range, std::int32_t alignment) {
  return each_cell("put_HorizontalAlignment", range, [&](RecordedCell& c) { c.alignment = alignment; });
}

com::HRESULT RecordingSpreadsheet::put_NumberFormat(const CellRange& range, std::string_view format) {
  return each_cell("put_NumberFormat", range, [&](RecordedCell& c) { c.number_format = std::string(format); });
}

com::HRESULT RecordingSpreadsheet::put_FontBold(const CellRange& range, bool bold) {
  return each_cell("put_FontBold", range, [&](RecordedCell& c) { c.bold = bold; });
}

com::HRESULT RecordingSpreadsheet::put_FontUnderline(const CellRange& range, bool underline) {
  return each_cell("put_FontUnderline", range, [&](RecordedCell& c) { c.underline = underline; });
}

com::Result<double> RecordingSpreadsheet::get_ColumnWidth(const CellRange& range) {
  if (com::HRESULT hr = failure("get_ColumnWidth"); com::failed(hr)) return com::Result<double>::fail(hr);
  // Only the first column of the range is measured, and an unset column reports kStandardWidth.
  return column_width(range.first.column);
}

com::HRESULT RecordingSpreadsheet::put_ColumnWidth(const CellRange& range, double width) {
  if (com::HRESULT hr = failure("put_ColumnWidth"); com::failed(hr)) return hr;
  // Every column of the range gets the width; a range whose last column comes before its first
  // sets nothing.
  for (auto c = range.first.column; c <= range.last.column; ++c) sheet().column_widths[c] = width;
  return com::S_OK;
}

com::Result<bool> RecordingSpreadsheet::get_ScreenUpdating() {
  if (com::HRESULT hr = failure("get_ScreenUpdating"); com::failed(hr)) return com::Result<bool>::fail(hr);
  return screen_updating_;
}

com::HRESULT RecordingSpreadsheet::put_ScreenUpdating(bool on) {
  if (com::HRESULT hr = failure("put_ScreenUpdating"); com::failed(hr)) return hr;
  screen_updating_ = on;
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::put_Cursor(std::int32_t cursor) {
  if (com::HRESULT hr = failure("put_Cursor"); com::failed(hr)) return hr;
  // Cursors are appended in order, so tests see every change and not only the last.
  cursors_.push_back(cursor);
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::Select(std::string_view address) {
  if (com::HRESULT hr = failure("Select"); com::failed(hr)) return hr;
  // Only what parse_address accepts is selected, and the text is kept as given, with its dollar
  // signs and case.
  if (!parse_address(address))
    return com::report_error(kNameTaken, fmt::format("'{}' is not the address of a cell.", address));
  selected_ = std::string(address);
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::AddChart(const ChartSpec& chart) {
  if (com::HRESULT hr = failure("AddChart"); com::failed(hr)) return hr;
  sheet().charts.push_back(chart);
  return com::S_OK;
}

com::HRESULT RecordingSpreadsheet::AddPicture(const std::string& file, const CellRange& anchor, double width,
                                              double height) {
  if (com::HRESULT hr = failure("AddPicture"); com::failed(hr)) return hr;
  sheet().pictures.push_back(RecordedPicture{file, anchor, width, height});
  return com::S_OK;
}

}  // namespace control::testing
