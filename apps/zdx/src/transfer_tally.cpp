/*
 * Wraps a host spreadsheet and passes every call through to it. After a call the host reports as
 * successful, it records what was written: flags for the added sheet, the chart and the picture;
 * the bounding range of multi-cell writes and, separately, of single-cell writes; and the text
 * last written to each single cell. A later successful bold on one of those cells appends its text
 * to the headings, so a heading counts only if its text was written before it was made bold.
 */
#include "transfer_tally.h"

#include <algorithm>

#include <fmt/format.h>

#include "office/cell_address.h"

namespace zdx {

namespace {

// Grows covered to the smallest range holding both ranges, for example covered B3:C10 widened by
// A12 gives A3:C12; the first range simply becomes covered.
void widen(std::optional<control::CellRange>& covered, const control::CellRange& range) {
  if (!covered) {
    covered = range;
    return;
  }
  covered->first.row = std::min(covered->first.row, range.first.row);
  covered->first.column = std::min(covered->first.column, range.first.column);
  covered->last.row = std::max(covered->last.row, range.last.row);
  covered->last.column = std::max(covered->last.column, range.last.column);
}

// Column name followed by the row number with no separator, as in "B3".
std::string cell_text(const control::CellIndex& cell) {
  return fmt::format("{}{}", office::column_name(static_cast<std::uint32_t>(cell.column)), cell.row);
}

}  // namespace

std::string range_text(const control::CellRange& range) {
  if (range.first == range.last) return cell_text(range.first);
  return fmt::format("{}:{}", cell_text(range.first), cell_text(range.last));
}

com::HRESULT TransferTally::WorksheetsAdd() {
  com::HRESULT hr = host_->WorksheetsAdd();
  if (com::succeeded(hr)) added_sheet_ = true;
  return hr;
}

com::HRESULT TransferTally::put_Value(const control::CellRange& range, const com::Variant& value) {
  com::HRESULT hr = host_->put_Value(range, value);
  if (com::failed(hr)) return hr;
  // A range of more than one cell counts as a block, and its value is not kept as text.
  if (range.first != range.last) {
    widen(blocks_, range);
    return hr;
  }
  widen(cells_, range);
  const auto at = std::make_pair(range.first.row, range.first.column);
  // A value that is not text yields a type-mismatch failure, so the branch below erases any text
  // kept for that cell; overwriting a heading's text with a number stops it from counting as a
  // heading.
  auto text = value.is_text() ? value.to_text() : com::Result<std::string>::fail(com::DISP_E_TYPEMISMATCH);
  if (text) texts_[at] = std::move(*text);
  else texts_.erase(at);
  return hr;
}

com::HRESULT TransferTally::put_FontBold(const control::CellRange& range, bool bold) {
  com::HRESULT hr = host_->put_FontBold(range, bold);
  // Only a successful bold on a single cell whose kept value is text is recorded; unbolding and
  // multi-cell ranges add nothing, and a cell made bold twice is listed twice.
  if (com::succeeded(hr) && bold && range.first == range.last)
    if (auto it = texts_.find({range.first.row, range.first.column}); it != texts_.end())
      headings_.push_back(it->second);
  return hr;
}

com::HRESULT TransferTally::AddChart(const control::ChartSpec& chart) {
  com::HRESULT hr = host_->AddChart(chart);
  if (com::succeeded(hr)) chart_ = true;
  return hr;
}

com::HRESULT TransferTally::AddPicture(const std::string& file, const control::CellRange& anchor, double width,
                                       double height) {
  com::HRESULT hr = host_->AddPicture(file, anchor, width, height);
  if (com::succeeded(hr)) picture_ = true;
  return hr;
}

}  // namespace zdx
