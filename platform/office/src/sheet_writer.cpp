/*
 * Builds a worksheet's XML as one string, appending its elements in the order the schema sets:
 * dimension, sheet view and selection, default row height, column widths, cells row by row, then
 * the drawing reference. Cell styles become indexes through the caller's style_index. Widths in
 * characters become stored widths through file_column_width.
 */
#include "sheet_writer.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "xml_part.h"

namespace office {
namespace {

constexpr double kDigitPixels = 7;
constexpr double kPaddingPixels = 5;

// The shortest text that reads back as the same double.
void append_number(std::string& out, double value) {
  char buffer[32];
  // Without a format, to_chars writes the shortest form that reads back as the same double, which
  // fits in 32 characters for any double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void append_cell(std::string& out, CellAddress at, const Cell& cell, unsigned style) {
  out += "<c r=\"";
  out += at.text();
  out += '"';
  // Index 0 is the default format, so it is left out.
  if (style != 0) fmt::format_to(std::back_inserter(out), " s=\"{}\"", style);
  if (const auto* text = std::get_if<std::string>(&cell.value)) {
    // xml:space="preserve" keeps the leading and trailing spaces of the text.
    out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    xml::append_escaped(out, *text);
    out += "</t></is></c>";
  } else if (const auto* number = std::get_if<double>(&cell.value)) {
    out += "><v>";
    append_number(out, *number);
    out += "</v></c>";
  } else {
    out += "/>";
  }
}

}  // namespace

double file_column_width(double characters) {
  // For 8 characters: (56 + 5) / 7 × 256 = 2230.86, truncated to 2230, which gives 8.7109375.
  return std::trunc((characters * kDigitPixels + kPaddingPixels) / kDigitPixels * 256) / 256;
}

int column_pixels(double characters) {
  if (characters <= 0) return 0;  // a hidden column
  double stored = file_column_width(characters);
  // For 8 characters: (2230 + 18) / 256 × 7 = 61.47, so 61 pixels.
  return static_cast<int>(std::trunc((256 * stored + std::trunc(128 / kDigitPixels)) / 256 * kDigitPixels));
}

std::string write_sheet(const Worksheet& sheet, const std::function<unsigned(const CellStyle&)>& style_index,
                        bool selected, const std::string& drawing) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    "\n"
                    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
  if (const auto extent = sheet.extent())
    fmt::format_to(std::back_inserter(out), R"(<dimension ref="A1:{}{}"/>)", column_name(extent->column()),
                   extent->row());
  fmt::format_to(std::back_inserter(out), R"(<sheetViews><sheetView {}workbookViewId="0")",
                 selected ? R"(tabSelected="1" )" : "");
  auto [first, last] = sheet.selection();
  // A selection is written only when it differs from the default, that is, when the active cell is
  // not CellAddress() or a range is selected.
  if (sheet.active_cell() != CellAddress() || first != last) {
    std::string range = first == last ? first.text() : fmt::format("{}:{}", first.text(), last.text());
    fmt::format_to(std::back_inserter(out), R"(><selection activeCell="{}" sqref="{}"/></sheetView></sheetViews>)",
                   sheet.active_cell().text(), range);
  } else {
    out += "/></sheetViews>";
  }
  out += R"(<sheetFormatPr defaultRowHeight="15"/>)";
  if (!sheet.column_widths().empty()) {
    out += "<cols>";
    for (const auto& [column, characters] : sheet.column_widths())
      fmt::format_to(std::back_inserter(out), R"(<col min="{0}" max="{0}" width="{1}" customWidth="1"/>)", column,
                     file_column_width(characters));
    out += "</cols>";
  }
  out += "<sheetData>";
  // Row 0 means no row element is open. Cells must arrive grouped by row, since a row met again
  // would open a second element.
  std::uint32_t row = 0;
  sheet.for_each_cell([&](CellAddress at, const Cell& cell) {
    if (at.row() != row) {
      if (row != 0) out += "</row>";
      row = at.row();
      fmt::format_to(std::back_inserter(out), R"(<row r="{}">)", row);
    }
    append_cell(out, at, cell, style_index(cell.style));
  });
  if (row != 0) out += "</row>";
  out += "</sheetData>";
  if (!drawing.empty()) fmt::format_to(std::back_inserter(out), R"(<drawing r:id="{}"/>)", drawing);
  out += "</worksheet>";
  return out;
}

}  // namespace office
