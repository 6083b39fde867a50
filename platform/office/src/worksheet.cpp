/*
 * Keeps the cells, column widths, selection, charts and pictures of one sheet in memory and
 * answers layout questions about it. Cells live in per-column vectors sorted by row, each holding
 * a number, an index into texts_ or nothing, plus an index into the interned styles_. Every edit
 * that adds content first passes check_added, so only sheets added since opening take new cells,
 * widths, charts or pictures, and it sets changed_. any_changed and mark_written let the writer
 * save only sheets whose cells, widths, selection or charts moved since the last write.
 */
#include "office/worksheet.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "sheet_writer.h"

namespace office {
namespace {

// The limit is counted in UTF-16 units, as utf16_length returns them, not in bytes.
constexpr std::size_t kMaxCellChars = 32767;

com::HRESULT invalid(std::string description) { return com::report_error(com::E_INVALIDARG, std::move(description), "office"); }

// Counts UTF-16 units as a spreadsheet counts characters; npos for bytes that are no UTF-8.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: 0xxxxxxx has none, 110xxxxx one,
    // 1110xxxx two, 11110xxx three; a stray continuation byte or a byte from 0xF8 up yields 4,
    // which is refused.
    std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    // Refuses a sequence cut off by the end of the text: with two bytes left and a three-byte
    // lead, size - i is 2, which is not more than the 2 continuation bytes it needs.
    if (extra == 4 || text.size() - i <= extra) return std::string_view::npos;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::string_view::npos;
    // Four-byte sequences need a surrogate pair, so one emoji of 4 bytes counts 2, while "é" (2
    // bytes) counts 1.
    units += extra == 3 ? 2 : 1;
    i += extra + 1;
  }
  return units;
}

bool has_control_character(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  return false;
}

}  // namespace

com::HRESULT Worksheet::check_added() const {
  if (added_) return com::S_OK;
  return com::report_error(com::E_NOTIMPL,
                           fmt::format("sheet \"{}\" was already in the file; only sheets added since opening take cells",
                                       name_),
                           "office");
}

// Returns the cell at the address, inserting an empty one with the default style 0 if none exists,
// and keeps each column sorted by row with no row twice.
Worksheet::StoredCell& Worksheet::stored(CellAddress at) {
  static_assert(sizeof(StoredCell) == 16);
  std::vector<StoredCell>& column = columns_[at.column()];
  // Cells mostly arrive down their column: appending is the common case.
  if (column.empty() || column.back().row < at.row()) return column.emplace_back(StoredCell{.row = at.row()});
  // A row at or below the last one falls back to a binary search, which either finds the existing
  // cell or the place that keeps the order.
  auto it = std::ranges::lower_bound(column, at.row(), {}, &StoredCell::row);
  if (it != column.end() && it->row == at.row()) return *it;
  return *column.insert(it, StoredCell{.row = at.row()});
}

// Looks up without inserting; a column or row with no stored cell gives nullptr.
const Worksheet::StoredCell* Worksheet::find(CellAddress at) const {
  auto column = columns_.find(at.column());
  if (column == columns_.end()) return nullptr;
  auto it = std::ranges::lower_bound(column->second, at.row(), {}, &StoredCell::row);
  return it != column->second.end() && it->row == at.row() ? &*it : nullptr;
}

Cell Worksheet::unpack(const StoredCell& cell) const {
  // A cell of kind empty, such as one that only carries a style or was cleared, keeps the default
  // value of Cell.
  Cell out{{}, styles_[cell.style]};
  if (cell.kind == StoredCell::number) out.value = cell.value.number;
  else if (cell.kind == StoredCell::text) out.value = texts_[cell.value.text];
  return out;
}

// Frees the slot of the cell's text, if it holds one; the caller gives the cell its new kind.
void Worksheet::release_text(StoredCell& cell) {
  if (cell.kind != StoredCell::text) return;
  // Swapping with a fresh string frees the text's memory; the slot index then goes to free_texts_
  // for the next text to reuse.
  std::string().swap(texts_[cell.value.text]);
  free_texts_.push_back(cell.value.text);
}

std::uint32_t Worksheet::style_id(const CellStyle& style) {
  // Index 0 always holds the default style, so it is matched here without an entry in style_ids_.
  if (style == styles_.front()) return 0;
  // A style seen before returns its id; a new one takes the next index, so with 3 styles stored it
  // becomes style 3 and is appended.
  auto [it, added] = style_ids_.try_emplace(style, static_cast<std::uint32_t>(styles_.size()));
  if (added) styles_.push_back(style);
  return it->second;
}

template <class Change>
com::HRESULT Worksheet::change_value(CellAddress at, Change change) {
  if (com::HRESULT hr = check_added(); com::failed(hr)) return hr;
  change(stored(at));
  changed_ = true;
  return com::S_OK;
}

template <class Change>
com::HRESULT Worksheet::change_style(CellAddress at, Change change) {
  if (com::HRESULT hr = check_added(); com::failed(hr)) return hr;
  StoredCell& cell = stored(at);
  // Works on a copy of the cell's current style, so changing one attribute keeps the others, and
  // the result is interned again through style_id.
  CellStyle style = styles_[cell.style];
  change(style);
  cell.style = style_id(style) & 0x3FFFFFFF;
  changed_ = true;
  return com::S_OK;
}

com::HRESULT Worksheet::set_text(CellAddress at, std::string text) {
  std::size_t length = utf16_length(text);
  if (length == std::string_view::npos) return invalid(fmt::format("the text for {} is not UTF-8", at.text()));
  if (length > kMaxCellChars)
    return invalid(fmt::format("the text for {} has {} characters, more than the {} a cell holds", at.text(), length,
                               kMaxCellChars));
  if (has_control_character(text))
    return invalid(fmt::format("the text for {} holds a control character, which a cell cannot keep", at.text()));
  // Validation happens before change_value, so refused text never creates a cell.
  return change_value(at, [&](StoredCell& c) {
    // A cell that already holds text keeps its slot and only replaces the string.
    if (c.kind == StoredCell::text) {
      texts_[c.value.text] = std::move(text);
      return;
    }
    // Other cells take a freed slot if one exists, otherwise a new one at the end of texts_.
    if (free_texts_.empty()) {
      c.value.text = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(std::move(text));
    } else {
      c.value.text = free_texts_.back();
      free_texts_.pop_back();
      texts_[c.value.text] = std::move(text);
    }
    c.kind = StoredCell::text;
  });
}

com::HRESULT Worksheet::set_number(CellAddress at, double number) {
  // NaN and both infinities are refused.
  if (!std::isfinite(number)) return invalid(fmt::format("{} is not a number a cell can hold ({})", number, at.text()));
  return change_value(at, [&](StoredCell& c) {
    release_text(c);
    c.kind = StoredCell::number;
    c.value.number = number;
  });
}

com::HRESULT Worksheet::clear_value(CellAddress at) {
  return change_value(at, [&](StoredCell& c) {
    release_text(c);
    c.kind = StoredCell::empty;
  });
}

com::HRESULT Worksheet::set_number_format(CellAddress at, std::string format) {
  // The 255 limit is on bytes, while the other checks refuse non-UTF-8 and control characters.
  if (format.empty() || format.size() > 255 || utf16_length(format) == std::string_view::npos ||
      has_control_character(format))
    return invalid(fmt::format("\"{}\" is not a number format", format));
  return change_style(at, [&](CellStyle& s) { s.number_format = std::move(format); });
}

com::HRESULT Worksheet::set_bold(CellAddress at, bool bold) {
  return change_style(at, [&](CellStyle& s) { s.bold = bold; });
}

com::HRESULT Worksheet::set_underline(CellAddress at, bool underline) {
  return change_style(at, [&](CellStyle& s) { s.underline = underline; });
}

com::HRESULT Worksheet::set_alignment(CellAddress at, HorizontalAlignment alignment) {
  return change_style(at, [&](CellStyle& s) { s.alignment = alignment; });
}

com::HRESULT Worksheet::set_column_width(std::uint32_t column, double characters) {
  if (com::HRESULT hr = check_added(); com::failed(hr)) return hr;
  if (column < 1 || column > kMaxColumns) return invalid(fmt::format("column {} is outside the sheet", column));
  // Written as a negation so that a NaN width, for which both comparisons are false, is refused
  // too.
  if (!(characters >= 0 && characters <= kMaxColumnWidth))
    return invalid(fmt::format("a column is 0 to {} characters wide, not {}", kMaxColumnWidth, characters));
  widths_[column] = characters;
  changed_ = true;
  return com::S_OK;
}

std::optional<Cell> Worksheet::cell(CellAddress at) const {
  const StoredCell* found = find(at);
  if (!found) return std::nullopt;
  return unpack(*found);
}

// Visits every stored cell in row order and, within a row, in column order, including cells that
// hold only a style.
void Worksheet::for_each_cell(const std::function<void(CellAddress, const Cell&)>& visit) const {
  // The columns merged row by row: the next cell is the one of least row, then column.
  struct Cursor {
    std::uint32_t row;
    std::uint32_t column;
    const StoredCell* at;
    const StoredCell* end;
    bool operator>(const Cursor& o) const { return std::tie(row, column) > std::tie(o.row, o.column); }
  };
  // std::greater makes this a min-heap: with A2 and B1 stored, B1 is visited first because its row
  // 1 is less.
  std::priority_queue<Cursor, std::vector<Cursor>, std::greater<>> next;
  for (const auto& [column, cells] : columns_)
    if (!cells.empty()) next.push({cells.front().row, column, cells.data(), cells.data() + cells.size()});
  while (!next.empty()) {
    Cursor cursor = next.top();
    next.pop();
    visit(CellAddress::from(cursor.row, cursor.column).value(), unpack(*cursor.at));
    if (++cursor.at != cursor.end) {
      cursor.row = cursor.at->row;
      next.push(cursor);
    }
  }
}

// Returns the greatest row over all columns and the column of the last non-empty column visited in
// columns_ order, or nullopt when no column holds a cell.
std::optional<CellAddress> Worksheet::extent() const {
  std::uint32_t last_row = 0;
  std::uint32_t last_column = 0;
  for (const auto& [column, cells] : columns_)
    if (!cells.empty()) {
      last_row = std::max(last_row, cells.back().row);
      last_column = column;
    }
  // A row of 0 here means no cell was found at all.
  if (last_row == 0) return std::nullopt;
  return CellAddress::from(last_row, last_column).value();
}

double Worksheet::column_width(std::uint32_t column) const {
  auto it = widths_.find(column);
  return it == widths_.end() ? kDefaultColumnWidth : it->second;
}

double Worksheet::row_height(std::uint32_t) const { return kDefaultRowHeight; }

// Pixels are converted to points at 0.75 points per pixel.
double Worksheet::column_points(std::uint32_t column) const { return column_pixels(column_width(column)) * 0.75; }

double Worksheet::left(std::uint32_t column) const {
  // Starts as if every earlier column had the default width, then adds the difference for each
  // earlier column whose width was set; for column 3 with only column 1 set, that is two default
  // columns plus column 1's difference.
  double points = (column - 1) * column_pixels(kDefaultColumnWidth) * 0.75;
  for (auto it = widths_.begin(); it != widths_.end() && it->first < column; ++it)
    points += (column_pixels(it->second) - column_pixels(kDefaultColumnWidth)) * 0.75;
  return points;
}

double Worksheet::top(std::uint32_t row) const { return (row - 1) * kDefaultRowHeight; }

// Maps a point offset from the sheet's top left to the cell under it and the offset inside that
// cell; negative coordinates are clamped to 0.
CellPoint Worksheet::locate(double x, double y) const {
  CellPoint at;
  x = std::max(x, 0.0);
  y = std::max(y, 0.0);
  double start = 0;
  // Walks the columns, adding their widths until the next one would reach past x; it stops at the
  // last column however large x is.
  for (; at.column < kMaxColumns && start + column_points(at.column) <= x; ++at.column)
    start += column_points(at.column);
  at.column_offset = x - start;
  // Rows all have the default height, so the row comes from a division: a y of 2.5 row heights
  // gives row 3 with half a row of offset, clamped to the last row.
  at.row = static_cast<std::uint32_t>(std::min<double>(std::floor(y / kDefaultRowHeight), kMaxRows - 1)) + 1;
  at.row_offset = y - top(at.row);
  return at;
}

void Worksheet::select(CellAddress first, CellAddress last) {
  active_cell_ = first;
  selection_ = {first, last};
  // A selection on a sheet read from the file is stored but does not mark the sheet changed.
  if (added_) changed_ = true;
}

// The counter is incremented before use, so the first name for kind "Chart" is "Chart 1", and
// names are never reused on this sheet.
std::string Worksheet::next_shape_name(std::string_view kind) { return fmt::format("{} {}", kind, ++shapes_named_); }

com::HRESULT Worksheet::add_chart(std::shared_ptr<Chart> chart) {
  if (com::HRESULT hr = check_added(); com::failed(hr)) return hr;
  // Flagging the chart makes any_changed report it until mark_written.
  chart->changed = true;
  charts_.push_back(std::move(chart));
  changed_ = true;
  return com::S_OK;
}

com::HRESULT Worksheet::add_picture(Picture picture) {
  if (com::HRESULT hr = check_added(); com::failed(hr)) return hr;
  pictures_.push_back(std::move(picture));
  changed_ = true;
  return com::S_OK;
}

std::shared_ptr<Chart> Worksheet::find_chart(std::string_view name) const {
  // Names match ASCII case-insensitively, and the first match wins.
  for (const auto& chart : charts_)
    if (com::ascii::equals_nocase(chart->name, name)) return chart;
  return nullptr;
}

const Placement* Worksheet::shape_placement(std::string_view name) const {
  // Charts are searched before pictures, so a chart hides a picture of the same name.
  if (auto chart = find_chart(name)) return &chart->place;
  for (const Picture& picture : pictures_)
    if (com::ascii::equals_nocase(picture.name, name)) return &picture.place;
  return nullptr;
}

com::HRESULT Worksheet::move_shape(std::string_view name, Placement place) {
  // Same search order as shape_placement; only charts carry their own changed flag.
  if (auto chart = find_chart(name)) {
    chart->place = place;
    chart->changed = true;
    changed_ = true;
    return com::S_OK;
  }
  for (Picture& picture : pictures_)
    if (com::ascii::equals_nocase(picture.name, name)) {
      picture.place = place;
      changed_ = true;
      return com::S_OK;
    }
  return invalid(fmt::format("sheet \"{}\" has no shape \"{}\"", name_, name));
}

void Worksheet::release_picture_bytes() {
  // After this the pictures keep their names and placements but no image bytes.
  for (Picture& picture : pictures_) std::string().swap(picture.bytes);
}

bool Worksheet::any_changed() const {
  return changed_ || std::ranges::any_of(charts_, [](const auto& chart) { return chart->changed; });
}

void Worksheet::mark_written() {
  changed_ = false;
  // Written sheets rarely grow again: what their columns reserved for growth goes back.
  for (auto& [column, cells] : columns_) cells.shrink_to_fit();
  for (auto& chart : charts_) chart->changed = false;
}

}  // namespace office
