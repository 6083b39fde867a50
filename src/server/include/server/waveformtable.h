// The host side of a trace: its preamble, the scaling of the raw words, the time axis and
// the client table (row 0 the headings, then one row per point; first index the row).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "com/variant.h"

namespace server {

// The preamble fields of one trace that the server uses, and what it derives from them.
struct TraceHeader {
  std::int32_t points = 0;
  double x_increment = 0;
  double x_origin = 0;
  std::int32_t x_reference = 0;
  double y_increment = 0;
  double y_origin = 0;
  std::int32_t y_reference = 0;
  double x_display_range = 0;
  double x_display_origin = 0;
  std::int32_t display_start = 0;  // first displayed point
  std::int32_t display_width = 0;  // displayed points
};

// t as "%12.10e" prints it, read back: the time values of the client tables keep 11
// significant digits. Exact, and without text for all but a few values.
double RoundTime(double t) noexcept;
// The same through the text, for the values the fast way cannot decide.
double RoundTimeByText(double t) noexcept;

// A table of rows x columns empty cells, both lower bounds 0.
com::SafeArray MakeWaveformTable(std::uint32_t rows, std::uint32_t columns);
// One column of a table made by MakeWaveformTable.
std::span<com::Variant> TableColumn(com::SafeArray& table, std::uint32_t column);

// Heading in cells[0], then value[i] = (raw[i] - y reference) * y increment + y origin in
// cells[1 + i] for the points of raw that fit; cells beyond raw stay as they are.
void FillTraceColumn(std::string_view heading, std::span<const std::int16_t> raw, const TraceHeader& header,
                     std::span<com::Variant> cells);
// "Time" in cells[0], then time[i] = (i - x reference) * x increment + x origin, rounded by
// RoundTime, for i = 0 .. cells.size() - 2.
void FillTimeColumn(const TraceHeader& header, std::span<com::Variant> cells);

}  // namespace server
