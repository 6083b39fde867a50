/*
 * Builds the XML of worksheet drawing and chart parts with libxlsxwriter's writers on their own.
 * The chart and shape models are translated into libxlsxwriter structures, whose assemble
 * functions print into a memory stream that capture turns into a string. Positions in points
 * become cell anchors plus EMU offsets through the sheet's locate, and the deleters detach the
 * already closed stream before freeing.
 */
#include "drawing_writer.h"

// libxlsxwriter writes whole new workbooks; its chart and drawing writers are used here on
// their own, each writing one part into a memory stream.
#include <xlsxwriter.h>
#include <xlsxwriter/drawing.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace office {
namespace {

// One point is 12700 EMU, so 72 points, an inch, are 914400.
constexpr double kEmuPerPoint = 12700;

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

// Runs a libxlsxwriter writer on a memory stream and returns what it wrote.
template <class Writer>
com::Result<std::string> capture(const char* what, Writer&& write) {
  // open_memstream grows buffer as the writer prints; buffer and size are valid after the flush
  // and close. The bytes are copied out only when the flush succeeded without a stream error, and
  // the buffer is freed either way.
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* stream = ::open_memstream(&buffer, &size);
  if (!stream) return com::Result<std::string>::fail(fail(fmt::format("cannot generate the {}: out of memory", what)));
  write(stream);
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  std::fclose(stream);
  std::string bytes = ok ? std::string(buffer, size) : std::string();
  std::free(buffer);
  if (!ok) return com::Result<std::string>::fail(fail(fmt::format("cannot generate the {}", what)));
  return bytes;
}

// Negative points become 0 and the rest are rounded, so 10.5 points give 133350 EMU.
std::uint32_t emu(double points) {
  return static_cast<std::uint32_t>(std::lround(std::max(points, 0.0) * kEmuPerPoint));
}

// locate's column and row are reduced by one for libxlsxwriter's zero-based cells, and the offsets
// within the cell are converted to EMU.
lxw_drawing_coords coords(const Worksheet& sheet, double x, double y) {
  CellPoint at = sheet.locate(x, y);
  return {at.column - 1, at.row - 1, static_cast<double>(emu(at.column_offset)),
          static_cast<double>(emu(at.row_offset))};
}

// libxlsxwriter reads 0 as no colour and spells black apart.
lxw_color_t color(std::int32_t index) {
  // An index with no palette entry also gives 0 and so ends up black.
  std::uint32_t rgb = palette_color(index).value_or(0);
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// A value outside the listed kinds falls back to a plain scatter; the mappings below fall back to
// a default the same way.
std::uint8_t chart_type(ChartKind kind) {
  switch (kind) {
    case ChartKind::scatter: return LXW_CHART_SCATTER;
    case ChartKind::scatter_lines: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case ChartKind::scatter_lines_no_markers: return LXW_CHART_SCATTER_STRAIGHT;
    case ChartKind::scatter_smooth: return LXW_CHART_SCATTER_SMOOTH_WITH_MARKERS;
    case ChartKind::scatter_smooth_no_markers: return LXW_CHART_SCATTER_SMOOTH;
  }
  return LXW_CHART_SCATTER;
}

std::uint8_t tick_mark(TickMark mark) {
  switch (mark) {
    case TickMark::none: return LXW_CHART_AXIS_TICK_MARK_NONE;
    case TickMark::inside: return LXW_CHART_AXIS_TICK_MARK_INSIDE;
    case TickMark::outside: return LXW_CHART_AXIS_TICK_MARK_OUTSIDE;
    case TickMark::cross: return LXW_CHART_AXIS_TICK_MARK_CROSSING;
  }
  return LXW_CHART_AXIS_TICK_MARK_OUTSIDE;
}

std::uint8_t label_position(TickLabelPosition position) {
  switch (position) {
    case TickLabelPosition::next_to_axis: return LXW_CHART_AXIS_LABEL_POSITION_NEXT_TO;
    case TickLabelPosition::low: return LXW_CHART_AXIS_LABEL_POSITION_LOW;
    case TickLabelPosition::high: return LXW_CHART_AXIS_LABEL_POSITION_HIGH;
    case TickLabelPosition::none: return LXW_CHART_AXIS_LABEL_POSITION_NONE;
  }
  return LXW_CHART_AXIS_LABEL_POSITION_NEXT_TO;
}

std::uint8_t marker_type(MarkerStyle style) {
  switch (style) {
    case MarkerStyle::automatic: return LXW_CHART_MARKER_AUTOMATIC;
    case MarkerStyle::none: return LXW_CHART_MARKER_NONE;
    case MarkerStyle::circle: return LXW_CHART_MARKER_CIRCLE;
    case MarkerStyle::square: return LXW_CHART_MARKER_SQUARE;
    case MarkerStyle::diamond: return LXW_CHART_MARKER_DIAMOND;
    case MarkerStyle::triangle: return LXW_CHART_MARKER_TRIANGLE;
    case MarkerStyle::x: return LXW_CHART_MARKER_X;
    case MarkerStyle::star: return LXW_CHART_MARKER_STAR;
    // The model's dot and dash markers map to libxlsxwriter's short and long dash.
    case MarkerStyle::dot: return LXW_CHART_MARKER_SHORT_DASH;
    case MarkerStyle::dash: return LXW_CHART_MARKER_LONG_DASH;
    case MarkerStyle::plus: return LXW_CHART_MARKER_PLUS;
  }
  return LXW_CHART_MARKER_AUTOMATIC;
}

// Minimum and maximum are set only when the model has them; tick marks and label position are
// always written.
void set_axis(lxw_chart_axis* axis, const ChartAxis& model) {
  // An empty title would show the reader's placeholder text; the axis shows none instead.
  if (model.has_title && !model.title.empty()) chart_axis_set_name(axis, model.title.c_str());
  if (model.minimum) chart_axis_set_min(axis, *model.minimum);
  if (model.maximum) chart_axis_set_max(axis, *model.maximum);
  chart_axis_set_major_tick_mark(axis, tick_mark(model.major_tick));
  chart_axis_set_minor_tick_mark(axis, tick_mark(model.minor_tick));
  chart_axis_set_label_position(axis, label_position(model.labels));
}

// Both ranges become formulas with a leading =; without x the series has no categories. Returns
// E_FAIL when libxlsxwriter cannot add the series.
[[nodiscard]] com::HRESULT set_series(lxw_chart* chart, const ChartSeries& model, bool data_labels) {
  std::string x = model.x ? fmt::format("={}", range_formula(*model.x)) : std::string();
  std::string y = fmt::format("={}", range_formula(model.y));
  lxw_chart_series* series = chart_add_series(chart, model.x ? x.c_str() : nullptr, y.c_str());
  if (!series) return fail(fmt::format("the chart cannot take the series {}", y));
  // Stays zeroed and unused for automatic; the other styles set the width from line_weight and,
  // for dash and dot, a dash type.
  lxw_chart_line line{};
  switch (model.line) {
    case LineStyle::automatic: break;
    case LineStyle::none: line.none = LXW_TRUE; break;
    case LineStyle::continuous: line.width = static_cast<float>(model.line_weight); break;
    case LineStyle::dash:
      line.width = static_cast<float>(model.line_weight);
      line.dash_type = LXW_CHART_LINE_DASH_DASH;
      break;
    case LineStyle::dot:
      line.width = static_cast<float>(model.line_weight);
      line.dash_type = LXW_CHART_LINE_DASH_ROUND_DOT;
      break;
  }
  if (model.line != LineStyle::automatic) chart_series_set_line(series, &line);
  if (model.marker != MarkerStyle::automatic) chart_series_set_marker_type(series, marker_type(model.marker));
  // Size, fill and border are skipped when markers are off, while the marker type itself is set
  // for any style but automatic.
  if (model.marker != MarkerStyle::none) {
    chart_series_set_marker_size(series, static_cast<std::uint8_t>(model.marker_size));
    if (model.marker_background) {
      lxw_chart_fill fill{};
      fill.color = color(*model.marker_background);
      chart_series_set_marker_fill(series, &fill);
    }
    if (model.marker_foreground) {
      lxw_chart_line border{};
      border.color = color(*model.marker_foreground);
      chart_series_set_marker_line(series, &border);
    }
  }
  // smooth has three states: unset leaves libxlsxwriter's default, set writes on or off.
  if (model.smooth) chart_series_set_smooth(series, *model.smooth ? LXW_TRUE : LXW_FALSE);
  if (data_labels) chart_series_set_labels(series);
  return com::S_OK;
}

// capture has already closed the stream the chart printed to; clearing the pointer keeps
// lxw_chart_free away from it, and the drawing deleter below does the same.
struct ChartDeleter {
  void operator()(lxw_chart* chart) const {
    chart->file = nullptr;
    lxw_chart_free(chart);
  }
};

struct DrawingDeleter {
  void operator()(lxw_drawing* drawing) const {
    drawing->file = nullptr;
    lxw_drawing_free(drawing);
  }
};

}  // namespace

// The sheet name is always quoted with inner quotes doubled, so a sheet named It's gives 'It''s'!
// before the two corners.
std::string range_formula(const SheetRange& range) {
  std::string sheet = "'";
  for (char c : range.sheet->name()) {
    sheet += c;
    if (c == '\'') sheet += c;  // quotes inside a quoted name are doubled
  }
  sheet += '\'';
  return fmt::format("{}!{}:{}", sheet, range.first.text(true), range.last.text(true));
}

com::Result<std::string> write_chart(const Chart& model) {
  // The deleter frees the chart on every return below, including a failed series.
  std::unique_ptr<lxw_chart, ChartDeleter> chart(lxw_chart_new(chart_type(model.kind)));
  if (!chart) return com::Result<std::string>::fail(fail("cannot generate a chart: out of memory"));
  for (const ChartSeries& series : model.series)
    if (com::HRESULT hr = set_series(chart.get(), series, model.data_labels); com::failed(hr))
      return com::Result<std::string>::fail(hr);
  if (model.has_title && !model.title.empty()) {
    // libxlsxwriter reads a name that starts with "=" as a formula: such a title keeps its
    // text behind a leading blank.
    std::string title = model.title.starts_with('=') ? fmt::format(" {}", model.title) : model.title;
    chart_title_set_name(chart.get(), title.c_str());
  } else {
    chart_title_off(chart.get());
  }
  if (!model.has_legend) chart_legend_set_position(chart.get(), LXW_CHART_LEGEND_NONE);
  // The model's category axis is the x axis, its value axis the y axis.
  set_axis(chart->x_axis, model.category);
  set_axis(chart->y_axis, model.value);
  return capture("chart", [&](FILE* stream) {
    chart->file = stream;
    lxw_chart_assemble_xml_file(chart.get());
  });
}

com::Result<std::string> write_drawing(const Worksheet& sheet, const std::vector<DrawingShape>& shapes) {
  std::unique_ptr<lxw_drawing, DrawingDeleter> drawing(lxw_drawing_new());
  if (!drawing) return com::Result<std::string>::fail(fail("cannot generate a drawing: out of memory"));
  drawing->embedded = LXW_TRUE;
  for (const DrawingShape& shape : shapes) {
    // Zeroed by calloc, so each field not set below is 0; the object and its strdup'ed description
    // are handed to the drawing's list.
    auto* object = static_cast<lxw_drawing_object*>(std::calloc(1, sizeof(lxw_drawing_object)));
    if (!object) return com::Result<std::string>::fail(fail("cannot generate a drawing: out of memory"));
    object->type = shape.chart ? LXW_DRAWING_CHART : LXW_DRAWING_IMAGE;
    // Charts stretch with their cells, pictures move with them and keep their size.
    object->anchor = shape.chart ? LXW_OBJECT_MOVE_AND_SIZE : LXW_OBJECT_MOVE_DONT_SIZE;
    // from is the top-left corner and to the bottom-right, each as a cell plus offsets; width and
    // height repeat the size in EMU.
    object->from = coords(sheet, shape.place.left, shape.place.top);
    object->to = coords(sheet, shape.place.left + shape.place.width, shape.place.top + shape.place.height);
    object->width = emu(shape.place.width);
    object->height = emu(shape.place.height);
    object->rel_index = shape.relationship;
    object->description = ::strdup(shape.name.c_str());
    lxw_add_drawing_object(drawing.get(), object);
  }
  return capture("drawing", [&](FILE* stream) {
    drawing->file = stream;
    lxw_drawing_assemble_xml_file(drawing.get());
  });
}

}  // namespace office
