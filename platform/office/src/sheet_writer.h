// Generates the part of an added worksheet: its cells (texts inline, so that no shared
// part has to be read or rewritten), their formats by index, and the column widths.
#pragma once

#include <functional>
#include <string>

#include "office/worksheet.h"

namespace office {

// style_index gives the cell-format index of a style (Styles::index); selected marks the
// sheet as the one shown when the file is opened; drawing is the relationship id of the
// sheet's drawing part, empty for none.
std::string write_sheet(const Worksheet& sheet, const std::function<unsigned(const CellStyle&)>& style_index,
                        bool selected, const std::string& drawing = {});

// The width a column of the given characters has in the file: the digits plus the cell's
// padding, in units of the default font's digit width (7 pixels, padding 5), truncated to
// 1/256 as spreadsheets store it; 20 characters are stored as 20.7109375.
double file_column_width(double characters);
// The pixels a column of the given characters shows, from its stored width.
int column_pixels(double characters);

}  // namespace office
