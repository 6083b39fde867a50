// What a data transfer does to the spreadsheet, as the few calls it makes on the host's
// application and the worksheet it adds. The members carry the names of the host's object
// model (Worksheets.Add, Name, Range.Value, HorizontalAlignment, NumberFormat, Font.Bold,
// Font.Underline, ColumnWidth, ScreenUpdating, Cursor, Select, Charts.Add, Shapes.AddPicture),
// so that the implementation over the office host is one late-bound call each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/result.h"
#include "com/variant.h"

namespace control {

// A cell by 1-based row and column, as Cells(row, column) takes it.
struct CellIndex {
  std::int32_t row = 1;
  std::int32_t column = 1;
  friend bool operator==(const CellIndex&, const CellIndex&) = default;
};

// Range(Cells(first), Cells(last)); a single cell when both are the same.
struct CellRange {
  CellIndex first;
  CellIndex last;
  static CellRange cell(CellIndex c) { return {c, c}; }
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// Constants of the host's object model, by value.
inline constexpr std::int32_t kAlignCenter = -4108;
inline constexpr std::int32_t kNone = -4142;
inline constexpr std::int32_t kCursorWait = 2;
inline constexpr std::int32_t kCursorDefault = -4143;
inline constexpr std::string_view kScientificFormat = "0.00E+00";

// Everything the chart over the waveform is given, in the order the host is told it.
struct ChartSpec {
  std::int32_t chart_type = -4169;  // scatter; 73 smoothed lines without markers (TDR/TDT)
  CellRange source;  // the waveform values without headings, series in columns
  std::int32_t plot_by = 2;  // columns
  std::string title;
  std::string value_axis_title;
  std::string category_axis_title = "Time (Sec)";
  std::int32_t major_tick_mark = 2;  // inside
  std::int32_t minor_tick_mark = kNone;
  std::int32_t tick_label_position = -4134;  // low
  double minimum_scale = 0;
  double maximum_scale = 0;
  std::int32_t data_labels = kNone;
  std::string location_sheet;  // embedded on the output sheet
  double increment_left = 200;
  // Series 1; a channel without a colour leaves the series as the host made it.
  std::optional<std::int32_t> marker_color_index;
  double border_weight = 1;
  std::int32_t border_line_style = kNone;
  std::int32_t marker_style = 8;  // circle
  bool smooth = false;
  std::int32_t marker_size = 2;
  bool shadow = false;
};

class Spreadsheet {
 public:
  virtual ~Spreadsheet() = default;

  // ActiveWorkbook.Worksheets.Add with every argument left out: a new sheet before the
  // active one, which becomes active and the output sheet of every call below.
  [[nodiscard]] virtual com::HRESULT WorksheetsAdd() = 0;
  // The output sheet's Name; fails with the host's error when the workbook has the name.
  [[nodiscard]] virtual com::HRESULT put_Name(std::string_view name) = 0;
  // Row and Column of the output sheet's Range(address); fails for an invalid address.
  virtual com::Result<CellIndex> RangeCell(std::string_view address) = 0;

  virtual com::Result<com::Variant> get_Value(const CellRange& range) = 0;
  // A single value, or for a block a two-dimensional array of the range's size.
  [[nodiscard]] virtual com::HRESULT put_Value(const CellRange& range, const com::Variant& value) = 0;
  [[nodiscard]] virtual com::HRESULT put_HorizontalAlignment(const CellRange& range, std::int32_t alignment) = 0;
  [[nodiscard]] virtual com::HRESULT put_NumberFormat(const CellRange& range, std::string_view format) = 0;
  [[nodiscard]] virtual com::HRESULT put_FontBold(const CellRange& range, bool bold) = 0;
  [[nodiscard]] virtual com::HRESULT put_FontUnderline(const CellRange& range, bool underline) = 0;
  // In characters, of the range's first column; the put sets every column of the range.
  virtual com::Result<double> get_ColumnWidth(const CellRange& range) = 0;
  [[nodiscard]] virtual com::HRESULT put_ColumnWidth(const CellRange& range, double width) = 0;

  virtual com::Result<bool> get_ScreenUpdating() = 0;
  [[nodiscard]] virtual com::HRESULT put_ScreenUpdating(bool on) = 0;
  [[nodiscard]] virtual com::HRESULT put_Cursor(std::int32_t cursor) = 0;
  // Range(address).Select on the active sheet.
  [[nodiscard]] virtual com::HRESULT Select(std::string_view address) = 0;

  // Charts.Add, then every setting of the chart in turn, ending embedded on the output sheet.
  [[nodiscard]] virtual com::HRESULT AddChart(const ChartSpec& chart) = 0;
  // Shapes.AddPicture (not linked, saved with the document) at the anchor's Left and Top,
  // width and height in points.
  [[nodiscard]] virtual com::HRESULT AddPicture(const std::string& file, const CellRange& anchor, double width,
                                                double height) = 0;
};

}  // namespace control
