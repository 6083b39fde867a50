// A worksheet of a workbook. A sheet the model added holds its cells, their formats, the
// column widths, its charts and pictures until the workbook is saved; a sheet already in
// the file is known by name only and is carried over unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/hresult.h"
#include "office/cell_address.h"
#include "office/chart.h"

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
// A new sheet's geometry: columns of 8.43 characters (64 pixels, 48 points), rows of 15 points.
inline constexpr double kDefaultColumnWidth = 8.43;
inline constexpr double kDefaultRowHeight = 15;

// A picture placed on a sheet: the image file's bytes, kept until the workbook holds them.
struct Picture {
  std::string name;  // the shape's name on its sheet, "Picture 2"
  std::string extension;  // "png", "wmf" ..., lower case
  std::string content_type;  // "image/png"
  std::string bytes;
  Placement place;
};

// A point of the sheet as a drawing anchors it: the cell it lies in (1-based) and the
// distance from that cell's top-left corner in points.
struct CellPoint {
  std::uint32_t column = 1;
  double column_offset = 0;
  std::uint32_t row = 1;
  double row_offset = 0;
};

class Worksheet {
 public:
  Worksheet(std::string name, bool added) : name_(std::move(name)), added_(added) {}

  const std::string& name() const { return name_; }
  // The workbook checks the name against the others first.
  void rename(std::string name) {
    name_ = std::move(name);
    changed_ = true;
  }
  // True for a sheet the model added, whose cells it holds and writes.
  bool added() const { return added_; }

  // Texts must be UTF-8 of at most 32767 characters without control characters other than
  // tab and line breaks; numbers must be finite. A sheet already in the file refuses them.
  [[nodiscard]] com::HRESULT set_text(CellAddress at, std::string text);
  [[nodiscard]] com::HRESULT set_number(CellAddress at, double number);
  // Empties the cell's value; its format stays.
  [[nodiscard]] com::HRESULT clear_value(CellAddress at);
  [[nodiscard]] com::HRESULT set_number_format(CellAddress at, std::string format);
  [[nodiscard]] com::HRESULT set_bold(CellAddress at, bool bold);
  [[nodiscard]] com::HRESULT set_underline(CellAddress at, bool underline);
  [[nodiscard]] com::HRESULT set_alignment(CellAddress at, HorizontalAlignment alignment);
  // Width in characters of the default font's digits, 0 to 255, as ColumnWidth takes it.
  [[nodiscard]] com::HRESULT set_column_width(std::uint32_t column, double characters);

  // The cell at, when it holds a value or a format.
  std::optional<Cell> cell(CellAddress at) const;
  // Each cell holding a value or a format, row by row, left to right in a row.
  void for_each_cell(const std::function<void(CellAddress, const Cell&)>& visit) const;
  // The last row and the last column that hold a cell (not necessarily one cell); none for
  // a sheet without cells.
  std::optional<CellAddress> extent() const;
  const std::map<std::uint32_t, double>& column_widths() const { return widths_; }
  // Characters, as ColumnWidth reads them.
  double column_width(std::uint32_t column) const;
  double row_height(std::uint32_t row) const;

  // Geometry in points as a spreadsheet computes it: a column is as wide as the pixels its
  // stored width gives (digits of 7 pixels plus 5 of padding), a pixel is 3/4 point.
  double column_points(std::uint32_t column) const;
  double left(std::uint32_t column) const;
  double top(std::uint32_t row) const;
  // The cell a point in points lies in, and the offset into it; points past the last
  // column or row stay in it.
  CellPoint locate(double x, double y) const;

  // The selection the sheet shows when opened: its active cell and the selected range.
  CellAddress active_cell() const { return active_cell_; }
  void select(CellAddress first, CellAddress last);
  std::pair<CellAddress, CellAddress> selection() const { return selection_; }

  // Embedded charts and pictures, named as a spreadsheet names shapes: the kind and a
  // number counted over all shapes of the sheet ("Chart 1", "Picture 2").
  std::string next_shape_name(std::string_view kind);
  [[nodiscard]] com::HRESULT add_chart(std::shared_ptr<Chart> chart);
  [[nodiscard]] com::HRESULT add_picture(Picture picture);
  const std::vector<std::shared_ptr<Chart>>& charts() const { return charts_; }
  std::shared_ptr<Chart> find_chart(std::string_view name) const;
  const std::vector<Picture>& pictures() const { return pictures_; }
  // The placement of the chart or picture of that name, compared without regard to case.
  const Placement* shape_placement(std::string_view name) const;
  [[nodiscard]] com::HRESULT move_shape(std::string_view name, Placement place);
  // Called once the pictures' bytes are in the file: memory holds only what is unsaved.
  void release_picture_bytes();
  // Whether the sheet or one of its charts changed since it was written.
  bool any_changed() const;

  // Set by every change; the workbook generates the sheet's part again only when it is.
  bool changed() const { return changed_; }
  void mark_written();
  // The sheet must be written again (its selection changed).
  void mark_changed() { changed_ = true; }

 private:
  [[nodiscard]] com::HRESULT check_added() const;
  // A cell as stored: 16 bytes, its format an index into styles_ and its text one into
  // texts_, as a sheet of a long session holds tens of thousands of them.
  struct StoredCell {
    enum Kind : std::uint8_t { empty, number, text };
    std::uint32_t row = 0;
    std::uint32_t style : 30 = 0;
    std::uint32_t kind : 2 = empty;
    union {
      double number;
      std::uint32_t text;
    } value{0.0};
  };

  template <class Change>
  [[nodiscard]] com::HRESULT change_value(CellAddress at, Change change);
  template <class Change>
  [[nodiscard]] com::HRESULT change_style(CellAddress at, Change change);
  StoredCell& stored(CellAddress at);
  const StoredCell* find(CellAddress at) const;
  Cell unpack(const StoredCell& cell) const;
  void release_text(StoredCell& cell);
  std::uint32_t style_id(const CellStyle& style);

  std::string name_;
  bool added_;
  bool changed_ = true;
  std::map<std::uint32_t, std::vector<StoredCell>> columns_;  // by 1-based column, in row order
  std::vector<CellStyle> styles_{CellStyle{}};  // the default first
  std::map<CellStyle, std::uint32_t> style_ids_;
  std::vector<std::string> texts_;
  std::vector<std::uint32_t> free_texts_;  // slots of texts_ no cell uses
  std::map<std::uint32_t, double> widths_;  // characters, by 1-based column
  CellAddress active_cell_;
  std::pair<CellAddress, CellAddress> selection_;
  std::vector<std::shared_ptr<Chart>> charts_;
  std::vector<Picture> pictures_;
  unsigned shapes_named_ = 0;
};

}  // namespace office
