// A worksheet of a workbook. A sheet the model added holds its cells, their formats and
// the column widths until the workbook is saved; a sheet already in the file is known by
// name only and is carried over unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "com/hresult.h"
#include "office/cell_address.h"

namespace office {

enum class HorizontalAlignment { general, left, center, right };

// The format of one cell; the default is a new sheet's ("General", plain, general alignment).
struct CellStyle {
  std::string number_format = "General";
  bool bold = false;
  bool underline = false;
  HorizontalAlignment alignment = HorizontalAlignment::general;

  bool operator==(const CellStyle&) const = default;
  auto operator<=>(const CellStyle&) const = default;
};

using CellValue = std::variant<std::monostate, std::string, double>;

struct Cell {
  CellValue value;
  CellStyle style;
};

inline constexpr double kMaxColumnWidth = 255;  // characters, as a spreadsheet allows

class Worksheet {
 public:
  Worksheet(std::string name, bool added) : name_(std::move(name)), added_(added) {}

  const std::string& name() const { return name_; }
  // True for a sheet the model added, whose cells it holds and writes.
  bool added() const { return added_; }

  // Texts must be UTF-8 of at most 32767 characters without control characters other than
  // tab and line breaks; numbers must be finite. A sheet already in the file refuses them.
  [[nodiscard]] com::HRESULT set_text(CellAddress at, std::string text);
  [[nodiscard]] com::HRESULT set_number(CellAddress at, double number);
  [[nodiscard]] com::HRESULT set_number_format(CellAddress at, std::string format);
  [[nodiscard]] com::HRESULT set_bold(CellAddress at, bool bold);
  [[nodiscard]] com::HRESULT set_underline(CellAddress at, bool underline);
  [[nodiscard]] com::HRESULT set_alignment(CellAddress at, HorizontalAlignment alignment);
  // Width in characters of the default font's digits, 0 to 255, as ColumnWidth takes it.
  [[nodiscard]] com::HRESULT set_column_width(std::uint32_t column, double characters);

  const std::map<CellAddress, Cell>& cells() const { return cells_; }
  const Cell* cell(CellAddress at) const;
  const std::map<std::uint32_t, double>& column_widths() const { return widths_; }

  // Set by every change; the workbook generates the sheet's part again only when it is.
  bool changed() const { return changed_; }
  void mark_written() { changed_ = false; }
  // The sheet must be written again (its selection changed).
  void mark_changed() { changed_ = true; }

 private:
  [[nodiscard]] com::HRESULT check_added() const;
  template <class Change>
  [[nodiscard]] com::HRESULT change_cell(CellAddress at, Change change);

  std::string name_;
  bool added_;
  bool changed_ = true;
  std::map<CellAddress, Cell> cells_;
  std::map<std::uint32_t, double> widths_;  // characters, by 1-based column
};

}  // namespace office
