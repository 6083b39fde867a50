// An embedded chart of a worksheet: what the transfer sets of it (kind, title, legend, axes,
// series over cell ranges, markers and lines) and where it lies on the sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "office/cell_address.h"

namespace office {

class Worksheet;

// A rectangle on a sheet in points from the sheet's top-left corner.
struct Placement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Placement&) const = default;
};

// Cells first to last of a sheet, named by the sheet so that a later rename still holds.
struct SheetRange {
  const Worksheet* sheet = nullptr;
  CellAddress first;
  CellAddress last;
};

// The scatter family: markers only, or lines (straight or smoothed) with or without markers.
enum class ChartKind { scatter, scatter_lines, scatter_lines_no_markers, scatter_smooth, scatter_smooth_no_markers };
enum class TickMark { none, inside, outside, cross };
enum class TickLabelPosition { next_to_axis, low, high, none };
enum class MarkerStyle { automatic, none, circle, square, diamond, triangle, x, star, dot, dash, plus };
enum class LineStyle { automatic, continuous, dash, dot, none };

struct ChartAxis {
  bool has_title = false;
  std::string title;
  std::optional<double> minimum;  // absent: chosen from the data
  std::optional<double> maximum;
  TickMark major_tick = TickMark::outside;
  TickMark minor_tick = TickMark::none;
  TickLabelPosition labels = TickLabelPosition::next_to_axis;
};

struct ChartSeries {
  std::optional<SheetRange> x;  // absent: 1, 2, 3 ...
  SheetRange y;
  LineStyle line = LineStyle::automatic;
  double line_weight = 0.75;  // points
  MarkerStyle marker = MarkerStyle::automatic;
  int marker_size = 5;  // points, 2 to 72
  std::optional<std::int32_t> marker_foreground;  // colour index, 1 to 56; absent: automatic
  std::optional<std::int32_t> marker_background;
  std::optional<bool> smooth;  // absent: as the chart's kind
  bool shadow = false;
};

struct Chart {
  std::string name;  // the shape's name on its sheet, "Chart 1"
  ChartKind kind = ChartKind::scatter;
  bool has_title = false;
  std::string title;
  bool has_legend = true;
  bool data_labels = false;
  ChartAxis category;  // the x axis of a scatter chart
  ChartAxis value;
  std::vector<ChartSeries> series;
  Placement place;
  bool changed = true;  // its part must be generated again
};

inline constexpr double kMinMarkerSize = 2;
inline constexpr double kMaxMarkerSize = 72;

// Whether the kind draws markers or lines unless a series says otherwise.
bool has_markers(ChartKind kind);
bool has_lines(ChartKind kind);
bool is_smooth(ChartKind kind);

// The colours of the spreadsheet's default palette by colour index, 1 to 56; nullopt otherwise.
std::optional<std::uint32_t> palette_color(std::int32_t index);

}  // namespace office
