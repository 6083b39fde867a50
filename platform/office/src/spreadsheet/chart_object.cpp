/*
 * Gives the scriptable chart, title, axis, series-list, series and border objects their properties
 * over a shared Chart model, translating the host's integer constants through small two-way lookup
 * tables. The title, axis, series-list, series and border objects each hold a ChartPart, which
 * pairs the workbook with the shared chart. They reach their piece of the chart through
 * ChartPart::read or ChartPart::change, and both of those call check_open first. change edits a
 * copy, commits it only when the edit succeeds, and then marks the chart changed. Series and
 * borders keep a 0-based series index that is checked again on every call, because SetSourceData
 * can replace the whole series list. Location moves a chart that stands alone onto a worksheet
 * added since the file was loaded.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "spreadsheet/objects.h"

namespace office::spreadsheet {
namespace {

// The host's constants by the model's values; the first row of a value is the one read back.
template <class T>
struct Constant {
  // The host's integer for one model value. from_constant searches a table by this field and
  // to_constant by the value.
  std::int32_t constant;
  T value;
};

// Only the scatter family is modelled, so put_ChartType refuses any chart type number outside
// these five.
constexpr std::array<Constant<ChartKind>, 5> kChartTypes{{{-4169, ChartKind::scatter},
                                                          {74, ChartKind::scatter_lines},
                                                          {75, ChartKind::scatter_lines_no_markers},
                                                          {72, ChartKind::scatter_smooth},
                                                          {73, ChartKind::scatter_smooth_no_markers}}};
// -4142 means none here and in several tables below; each table is searched on its own, so the
// shared numbers never clash.
constexpr std::array<Constant<TickMark>, 4> kTickMarks{
    {{-4142, TickMark::none}, {2, TickMark::inside}, {3, TickMark::outside}, {4, TickMark::cross}}};
constexpr std::array<Constant<TickLabelPosition>, 4> kLabelPositions{{{4, TickLabelPosition::next_to_axis},
                                                                      {-4134, TickLabelPosition::low},
                                                                      {-4127, TickLabelPosition::high},
                                                                      {-4142, TickLabelPosition::none}}};
// Automatic is the first row, so a stored marker value missing from the table reads back as -4105.
constexpr std::array<Constant<MarkerStyle>, 11> kMarkerStyles{{{-4105, MarkerStyle::automatic},
                                                               {-4142, MarkerStyle::none},
                                                               {8, MarkerStyle::circle},
                                                               {1, MarkerStyle::square},
                                                               {2, MarkerStyle::diamond},
                                                               {3, MarkerStyle::triangle},
                                                               {-4168, MarkerStyle::x},
                                                               {5, MarkerStyle::star},
                                                               {-4118, MarkerStyle::dot},
                                                               {-4115, MarkerStyle::dash},
                                                               {9, MarkerStyle::plus}}};
// As with markers, a line style not in the table reads back as the first row, -4105.
constexpr std::array<Constant<LineStyle>, 5> kLineStyles{{{-4105, LineStyle::automatic},
                                                          {1, LineStyle::continuous},
                                                          {-4115, LineStyle::dash},
                                                          {-4118, LineStyle::dot},
                                                          {-4142, LineStyle::none}}};
// Border weights: hairline, thin, medium, thick, in points.
constexpr std::array<Constant<double>, 4> kWeights{{{1, 0.25}, {2, 0.75}, {-4138, 1.5}, {4, 2.25}}};

// Read back for a colour left unset. set_color_index also accepts it to clear a colour.
constexpr std::int32_t kColorIndexAutomatic = -4105;
// SetSourceData's plot_by values. When none is given, an area at least as tall as it is wide is
// taken by columns.
constexpr std::int32_t kPlotByRows = 1;
constexpr std::int32_t kPlotByColumns = 2;
// Location's where values: 1 keeps a chart standing alone, 2 places it on a named worksheet.
constexpr std::int32_t kLocationAsNewSheet = 1;
constexpr std::int32_t kLocationAsObject = 2;
// ApplyDataLabels accepts only these two types.
constexpr std::int32_t kDataLabelsNone = -4142;
constexpr std::int32_t kDataLabelsValue = 2;

// A chart placed on a sheet lands as the host puts it: 5 by 3 inches, centred in a window
// of 20 default columns by 30 default rows.
constexpr Placement kPlacedChart{(20 * 48 - 360) / 2.0, (30 * 15 - 216) / 2.0, 360, 216};

// Finds the row by a linear search on the constant. An unknown constant leaves *value untouched
// and returns the invalid error naming the number and the expected kind. The put_ methods of Axis,
// Series and Border call this inside change, so a failure there also discards the edited copy.
template <class T, std::size_t N>
HRESULT from_constant(const std::array<Constant<T>, N>& table, std::int32_t constant, const char* what, T* value) {
  auto found = std::ranges::find(table, constant, &Constant<T>::constant);
  if (found == table.end()) return invalid(fmt::format("{} is no {} this model keeps", constant, what));
  *value = found->value;
  return com::S_OK;
}

// Reverse lookup with an exact comparison. A model value that is absent reads back as the first
// row's constant. Example: a line_weight of 1.0, which no row of kWeights holds, reads as 1.
template <class T, std::size_t N>
std::int32_t to_constant(const std::array<Constant<T>, N>& table, T value) {
  auto found = std::ranges::find(table, value, &Constant<T>::value);
  return found == table.end() ? table.front().constant : found->constant;
}

// Pointers to the has-flag and the text of the title chosen by TitleOf, so callers can test or set
// both without switching themselves. They are valid only while that Chart lives.
struct TitleText {
  bool* has;
  std::string* text;
};
TitleText title_of(Chart& chart, TitleOf of) {
  switch (of) {
    case TitleOf::category_axis: return {&chart.category.has_title, &chart.category.title};
    case TitleOf::value_axis: return {&chart.value.has_title, &chart.value.title};
    // The chart's own title; any other value also falls to the return below.
    case TitleOf::chart: break;
  }
  return {&chart.has_title, &chart.title};
}

}  // namespace

// After the workbook closes this returns check_open's error; otherwise it hands look the live
// chart and returns whatever look returns.
HRESULT ChartPart::read(const std::function<HRESULT(const Chart&)>& look) const {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  return look(*chart_);
}

HRESULT ChartPart::change(const std::function<HRESULT(Chart&)>& edit) const {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  Chart edited = *chart_;  // a failing edit leaves the chart as it was
  if (HRESULT hr = edit(edited); com::failed(hr)) return hr;
  *chart_ = std::move(edited);
  // Set on every successful change, even one that stores the value already there.
  chart_->changed = true;
  return com::S_OK;
}

// A temporary ChartPart gives ChartObj's own edits the same open check and copy-and-commit as the
// sub-objects.
HRESULT ChartObj::change(const std::function<HRESULT(Chart&)>& edit) { return ChartPart(book_, chart_).change(edit); }

// A kind not in kChartTypes would read back as -4169, the first row.
HRESULT ChartObj::get_ChartType(std::int32_t* type) {
  *type = to_constant(kChartTypes, chart_->kind);
  return com::S_OK;
}

HRESULT ChartObj::put_ChartType(std::int32_t type) {
  // The number is checked before change, so an unknown chart type never reaches the chart.
  ChartKind kind{};
  if (HRESULT hr = from_constant(kChartTypes, type, "chart type of the scatter family", &kind); com::failed(hr))
    return hr;
  return change([&](Chart& c) {
    c.kind = kind;
    return com::S_OK;
  });
}

HRESULT ChartObj::SetSourceData(com::IDispatch* source, const Variant& plot_by) {
  Ptr<IRange> range;
  // Only a range is accepted; null or any other object is refused before the chart is touched.
  if (!source || com::failed(com::query_interface(source, range)))
    return invalid("SetSourceData takes the range of the chart's values");
  // The IRange found is used as this model's Range, to read its sheet and area.
  const auto* cells = static_cast<Range*>(range.get());
  const Area& area = cells->area();
  // Default orientation: B2:D10 has 9 rows and 3 columns, so it goes by columns, while B2:J4 has 3
  // rows and 9 columns, so it goes by rows. A square area goes by columns.
  std::int32_t by = area.rows() >= area.columns() ? kPlotByColumns : kPlotByRows;
  if (given(plot_by)) {
    // A plot_by that does not convert to a 4-byte integer, or is neither 1 nor 2, is refused.
    auto value = plot_by.deref().to_i4();
    if (!value || (*value != kPlotByRows && *value != kPlotByColumns))
      return invalid("a chart's series lie in columns (2) or rows (1)");
    by = *value;
  }
  // A scatter chart's first column (or row) gives the x values of the series that follow.
  const office::Worksheet* sheet = &cells->sheet();
  // Returns the k-th column (or row) of the area, counted from 0, as a range on the same sheet.
  // at() calls value() on the address, since k stays inside the area.
  auto line = [&](std::uint32_t k) {
    auto at = [](std::uint32_t row, std::uint32_t column) { return CellAddress::from(row, column).value(); };
    if (by == kPlotByColumns)
      return SheetRange{sheet, at(area.first.row(), area.first.column() + k),
                        at(area.last.row(), area.first.column() + k)};
    return SheetRange{sheet, at(area.first.row() + k, area.first.column()),
                      at(area.first.row() + k, area.last.column())};
  };
  std::uint32_t lines = by == kPlotByColumns ? area.columns() : area.rows();
  std::vector<ChartSeries> series;
  for (std::uint32_t k = lines > 1 ? 1 : 0; k < lines; ++k) {
    ChartSeries s;
    if (lines > 1) s.x = line(0);
    s.y = line(k);
    series.push_back(std::move(s));
  }
  // The new list replaces every earlier series along with its markers and borders. Series and
  // Border objects kept from before then address whatever now sits at their index, or fail if the
  // list is shorter.
  return change([&](Chart& c) {
    c.series = std::move(series);
    return com::S_OK;
  });
}

HRESULT ChartObj::get_HasTitle(VariantBool* has) {
  *has = com::to_variant_bool(chart_->has_title);
  return com::S_OK;
}

HRESULT ChartObj::put_HasTitle(VariantBool has) {
  return change([&](Chart& c) {
    c.has_title = com::is_true(has);
    return com::S_OK;
  });
}

HRESULT ChartObj::get_ChartTitle(DispatchPtr* title) {
  // Refuses while the chart has no title instead of making one. The returned title reads and
  // writes through a ChartPart, so it sees later edits.
  if (!chart_->has_title)
    return fail(com::E_FAIL, fmt::format("chart \"{}\" has no title; HasTitle gives it one", chart_->name));
  *title = as_object(com::make<ChartTitle>(ChartPart(book_, chart_), TitleOf::chart));
  return com::S_OK;
}

HRESULT ChartObj::get_HasLegend(VariantBool* has) {
  *has = com::to_variant_bool(chart_->has_legend);
  return com::S_OK;
}

HRESULT ChartObj::put_HasLegend(VariantBool has) {
  return change([&](Chart& c) {
    c.has_legend = com::is_true(has);
    return com::S_OK;
  });
}

HRESULT ChartObj::Axes(const Variant& type, const Variant& group, DispatchPtr* axis) {
  // A missing type becomes 0 and is then refused, so the caller must name the axis. A missing
  // group means the primary group.
  auto kind = given(type) ? type.deref().to_i4() : com::Result<std::int32_t>(0);
  auto primary = given(group) ? group.deref().to_i4() : com::Result<std::int32_t>(1);
  if (!kind || (*kind != 1 && *kind != 2))
    return invalid("a scatter chart's axes are 1 (category, x) and 2 (value, y)");
  if (!primary || *primary != 1) return invalid("a chart here has the primary axis group (1) only");
  *axis = as_object(com::make<Axis>(ChartPart(book_, chart_), *kind == 2));
  return com::S_OK;
}

HRESULT ChartObj::SeriesCollection(const Variant& index, DispatchPtr* series) {
  auto list = com::make<SeriesList>(ChartPart(book_, chart_));
  // Without an index the whole list is returned; with one, the lookup and its errors are
  // SeriesList::get_Item's.
  if (!given(index)) {
    *series = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, series);
}

HRESULT ChartObj::ApplyDataLabels(const Variant& type, const Variant&, const Variant&, const Variant&) {
  // Only the type argument is read; the other three are accepted and ignored. A missing type means
  // values.
  auto kind = given(type) ? type.deref().to_i4() : com::Result<std::int32_t>(kDataLabelsValue);
  if (!kind || (*kind != kDataLabelsNone && *kind != kDataLabelsValue))
    return invalid("data labels are -4142 (none) or 2 (values) here");
  return change([&](Chart& c) {
    c.data_labels = *kind == kDataLabelsValue;
    return com::S_OK;
  });
}

HRESULT ChartObj::Location(std::int32_t where, const Variant& name, DispatchPtr* chart) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  auto& standing = book_->chart_sheets();
  // own tells whether the chart is still one of the unplaced charts made by Charts.Add.
  auto own = std::ranges::find(standing, chart_);
  // Keeping a standing chart as a sheet of its own changes nothing and returns its object with no
  // sheet. A chart already on a worksheet falls through and is refused by the checks below.
  if (where == kLocationAsNewSheet && own != standing.end()) {
    *chart = book_->chart_object(chart_, nullptr);
    return com::S_OK;
  }
  if (where != kLocationAsObject) return invalid("a chart is placed on a worksheet here: Location 2 with its name");
  if (own == standing.end()) return invalid(fmt::format("chart \"{}\" is on a worksheet already", chart_->name));
  auto sheet_name = given(name) ? name.deref().to_text() : com::Result<std::string>(std::string());
  // A name that does not convert to text gives no sheet, so the chart is refused.
  office::Worksheet* sheet = sheet_name ? book_->book().find_sheet(*sheet_name) : nullptr;
  if (!sheet)
    return invalid(fmt::format("there is no worksheet \"{}\" to place the chart on", sheet_name ? *sheet_name : ""));
  // This is checked before anything changes, so a refusal here leaves the chart untouched.
  if (!sheet->added())
    return fail(
        com::E_NOTIMPL,
        fmt::format("sheet \"{}\" was already in the file; charts are placed on sheets added since", sheet->name()));
  // The name changes before add_chart and is put back if add_chart fails, so a refused placement
  // keeps the chart's old name.
  std::string previous = chart_->name;
  chart_->name = sheet->next_shape_name("Chart");
  // kPlacedChart works out to left 300, top 117, width 360 and height 216 points: (20*48-360)/2 =
  // 300 and (30*15-216)/2 = 117.
  chart_->place = kPlacedChart;
  if (HRESULT hr = sheet->add_chart(chart_); com::failed(hr)) {
    chart_->name = previous;
    return hr;
  }
  // Removed from the standing list only after add_chart succeeds, so after a failure the chart
  // stays standing and Location can be tried again.
  standing.erase(own);
  // The placed chart becomes the active chart, now paired with its sheet.
  book_->set_active_chart(chart_, sheet);
  *chart = book_->chart_object(chart_, sheet);
  return com::S_OK;
}

HRESULT ChartObj::get_Name(std::string* name) {
  *name = chart_->name;
  return com::S_OK;
}

HRESULT ChartTitle::get_Text(std::string* text) {
  return part_.read([&](const Chart& c) {
    // title_of takes a non-const Chart, so it is given a copy and the stored chart is only read.
    Chart copy = c;
    *text = *title_of(copy, of_).text;
    return com::S_OK;
  });
}

HRESULT ChartTitle::put_Text(const std::string& text) {
  return part_.change([&](Chart& c) {
    // Setting text also turns the title on, so a caller need not set HasTitle first.
    TitleText title = title_of(c, of_);
    *title.has = true;
    *title.text = text;
    return com::S_OK;
  });
}

HRESULT ChartTitle::get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) {
  Ptr<ChartTitle> self(this);
  // Both closures call back into this title through self, so the Characters object reads and
  // writes the same title text.
  auto made = Characters::make(
      start, length, [self](std::string* text) { return self->get_Text(text); },
      [self](const std::string& text) { return self->put_Text(text); });
  // Characters::make's refusal is returned unchanged.
  if (!made) return made.hr();
  *characters = std::move(*made);
  return com::S_OK;
}

HRESULT Axis::read(const std::function<HRESULT(const ChartAxis&)>& look) const {
  // Chooses the value or category axis by value_axis_ and forwards through the chart part, so axis
  // reads also get the open check.
  return part_.read([&](const Chart& c) { return look(value_axis_ ? c.value : c.category); });
}

HRESULT Axis::change(const std::function<HRESULT(ChartAxis&)>& edit) const {
  // Going through part_.change gives axis edits the open check and the copy-and-commit.
  return part_.change([&](Chart& c) { return edit(value_axis_ ? c.value : c.category); });
}

HRESULT Axis::get_HasTitle(VariantBool* has) {
  return read([&](const ChartAxis& a) {
    *has = com::to_variant_bool(a.has_title);
    return com::S_OK;
  });
}

HRESULT Axis::put_HasTitle(VariantBool has) {
  return change([&](ChartAxis& a) {
    a.has_title = com::is_true(has);
    return com::S_OK;
  });
}

HRESULT Axis::get_AxisTitle(DispatchPtr* title) {
  return read([&](const ChartAxis& a) {
    // Refuses while the axis has no title, as ChartObj::get_ChartTitle does for the chart.
    if (!a.has_title) return fail(com::E_FAIL, "the axis has no title; HasTitle gives it one");
    *title = as_object(com::make<ChartTitle>(part_, value_axis_ ? TitleOf::value_axis : TitleOf::category_axis));
    return com::S_OK;
  });
}

HRESULT Axis::get_MinimumScale(double* value) {
  return read([&](const ChartAxis& a) {
    *value = a.minimum.value_or(0);
    return com::S_OK;
  });
}

HRESULT Axis::put_MinimumScale(double value) {
  // Infinite and NaN values are refused before the chart is touched. Storing a value also ends
  // automatic scaling, because IsAuto reads a stored value as false.
  if (!std::isfinite(value)) return invalid("an axis scale is a finite number");
  return change([&](ChartAxis& a) {
    a.minimum = value;
    return com::S_OK;
  });
}

HRESULT Axis::get_MaximumScale(double* value) {
  return read([&](const ChartAxis& a) {
    *value = a.maximum.value_or(0);
    return com::S_OK;
  });
}

HRESULT Axis::put_MaximumScale(double value) {
  // Same rule as the minimum: finite values only, and storing one ends automatic scaling.
  if (!std::isfinite(value)) return invalid("an axis scale is a finite number");
  return change([&](ChartAxis& a) {
    a.maximum = value;
    return com::S_OK;
  });
}

HRESULT Axis::get_MinimumScaleIsAuto(VariantBool* is_auto) {
  return read([&](const ChartAxis& a) {
    *is_auto = com::to_variant_bool(!a.minimum);
    return com::S_OK;
  });
}

HRESULT Axis::put_MinimumScaleIsAuto(VariantBool is_auto) {
  return change([&](ChartAxis& a) {
    // Turning auto off keeps a stored minimum, or stores 0 when there is none, so MinimumScale
    // still reads the same 0 it read before.
    if (com::is_true(is_auto)) a.minimum.reset();
    else if (!a.minimum) a.minimum = 0.0;
    return com::S_OK;
  });
}

HRESULT Axis::get_MaximumScaleIsAuto(VariantBool* is_auto) {
  return read([&](const ChartAxis& a) {
    *is_auto = com::to_variant_bool(!a.maximum);
    return com::S_OK;
  });
}

HRESULT Axis::put_MaximumScaleIsAuto(VariantBool is_auto) {
  return change([&](ChartAxis& a) {
    // Same as the minimum: auto clears the value, and turning it off keeps the value or stores 0.
    if (com::is_true(is_auto)) a.maximum.reset();
    else if (!a.maximum) a.maximum = 0.0;
    return com::S_OK;
  });
}

HRESULT Axis::get_TickLabelPosition(std::int32_t* position) {
  return read([&](const ChartAxis& a) {
    *position = to_constant(kLabelPositions, a.labels);
    return com::S_OK;
  });
}

HRESULT Axis::put_TickLabelPosition(std::int32_t position) {
  // An unknown position fails inside change, so the axis is left as it was.
  return change(
      [&](ChartAxis& a) { return from_constant(kLabelPositions, position, "tick label position", &a.labels); });
}

HRESULT Axis::get_MajorTickMark(std::int32_t* mark) {
  return read([&](const ChartAxis& a) {
    *mark = to_constant(kTickMarks, a.major_tick);
    return com::S_OK;
  });
}

HRESULT Axis::put_MajorTickMark(std::int32_t mark) {
  // Major and minor tick marks share kTickMarks; an unknown mark is refused without changing the
  // axis.
  return change([&](ChartAxis& a) { return from_constant(kTickMarks, mark, "tick mark", &a.major_tick); });
}

HRESULT Axis::get_MinorTickMark(std::int32_t* mark) {
  return read([&](const ChartAxis& a) {
    *mark = to_constant(kTickMarks, a.minor_tick);
    return com::S_OK;
  });
}

HRESULT Axis::put_MinorTickMark(std::int32_t mark) {
  return change([&](ChartAxis& a) { return from_constant(kTickMarks, mark, "tick mark", &a.minor_tick); });
}

HRESULT SeriesList::get_Count(std::int32_t* count) {
  return part_.read([&](const Chart& c) {
    *count = static_cast<std::int32_t>(c.series.size());
    return com::S_OK;
  });
}

HRESULT SeriesList::get_Item(const Variant& index, DispatchPtr* series) {
  auto which = index_of(index);
  // index_of's failure is returned before the chart is read.
  if (!which) return which.hr();
  return part_.read([&](const Chart& c) {
    // Positions are 1-based: with 3 series, 1 to 3 are found and 0 or 4 fail with DISP_E_BADINDEX.
    // A name leaves position 0, so it fails here and the message quotes the name.
    if (which->position < 1 || static_cast<std::size_t>(which->position) > c.series.size())
      return fail(com::DISP_E_BADINDEX,
                  fmt::format("chart \"{}\" has {} series; there is no series {}", c.name, c.series.size(),
                              which->position ? std::to_string(which->position) : fmt::format("\"{}\"", which->name)));
    *series = as_object(com::make<Series>(part_, static_cast<std::size_t>(which->position - 1)));
    return com::S_OK;
  });
}

HRESULT Series::read(const ChartPart& part, std::size_t index,
                     const std::function<HRESULT(const ChartSeries&, const Chart&)>& look) {
  return part.read([&](const Chart& c) {
    // Checked on every call, because the list may have shrunk since the Series was made. The
    // message counts from 1.
    if (index >= c.series.size())
      return fail(com::E_FAIL, fmt::format("chart \"{}\" no longer has series {}", c.name, index + 1));
    return look(c.series[index], c);
  });
}

HRESULT Series::change(const ChartPart& part, std::size_t index, const std::function<HRESULT(ChartSeries&)>& edit) {
  return part.change([&](Chart& c) {
    // Same check as read, so an edit of a series that no longer exists changes nothing.
    if (index >= c.series.size())
      return fail(com::E_FAIL, fmt::format("chart \"{}\" no longer has series {}", c.name, index + 1));
    return edit(c.series[index]);
  });
}

HRESULT Series::get_Border(DispatchPtr* border) {
  *border = as_object(com::make<Border>(part_, index_));
  return com::S_OK;
}

HRESULT Series::get_MarkerStyle(std::int32_t* style) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart&) {
    *style = to_constant(kMarkerStyles, s.marker);
    return com::S_OK;
  });
}

HRESULT Series::put_MarkerStyle(std::int32_t style) {
  return change(part_, index_,
                [&](ChartSeries& s) { return from_constant(kMarkerStyles, style, "marker style", &s.marker); });
}

HRESULT Series::get_MarkerSize(std::int32_t* size) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart&) {
    *size = s.marker_size;
    return com::S_OK;
  });
}

HRESULT Series::put_MarkerSize(std::int32_t size) {
  // The size is checked before the series is looked up, so an out-of-range size fails even for a
  // series that no longer exists.
  if (size < kMinMarkerSize || size > kMaxMarkerSize)
    return invalid(fmt::format("a marker is {} to {} points, not {}", kMinMarkerSize, kMaxMarkerSize, size));
  return change(part_, index_, [&](ChartSeries& s) {
    s.marker_size = size;
    return com::S_OK;
  });
}

namespace {

// A colour index of the palette, or automatic (-4105) to let the chart choose.
HRESULT set_color_index(std::optional<std::int32_t>& color, std::int32_t index) {
  // -4105 clears the colour, and readers then give -4105 back through value_or.
  if (index == kColorIndexAutomatic) {
    color.reset();
    return com::S_OK;
  }
  // palette_color decides which indexes exist; any other index leaves the colour as it was.
  if (!palette_color(index)) return invalid(fmt::format("{} is no colour index (1 to 56, or -4105 automatic)", index));
  color = index;
  return com::S_OK;
}

}  // namespace

HRESULT Series::get_MarkerForegroundColorIndex(std::int32_t* index) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart&) {
    *index = s.marker_foreground.value_or(kColorIndexAutomatic);
    return com::S_OK;
  });
}

HRESULT Series::put_MarkerForegroundColorIndex(std::int32_t index) {
  return change(part_, index_, [&](ChartSeries& s) { return set_color_index(s.marker_foreground, index); });
}

HRESULT Series::get_MarkerBackgroundColorIndex(std::int32_t* index) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart&) {
    *index = s.marker_background.value_or(kColorIndexAutomatic);
    return com::S_OK;
  });
}

HRESULT Series::put_MarkerBackgroundColorIndex(std::int32_t index) {
  return change(part_, index_, [&](ChartSeries& s) { return set_color_index(s.marker_background, index); });
}

HRESULT Series::get_Smooth(VariantBool* smooth) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart& c) {
    *smooth = com::to_variant_bool(s.smooth.value_or(is_smooth(c.kind)));
    return com::S_OK;
  });
}

HRESULT Series::put_Smooth(VariantBool smooth) {
  return change(part_, index_, [&](ChartSeries& s) {
    // Once set, the series keeps its own value even if ChartType changes later.
    s.smooth = com::is_true(smooth);
    return com::S_OK;
  });
}

HRESULT Series::get_Shadow(VariantBool* shadow) {
  return read(part_, index_, [&](const ChartSeries& s, const Chart&) {
    *shadow = com::to_variant_bool(s.shadow);
    return com::S_OK;
  });
}

HRESULT Series::put_Shadow(VariantBool shadow) {
  // The file would not keep a shadow: refused rather than lost on saving.
  if (com::is_true(shadow)) return fail(com::E_NOTIMPL, "series shadows are not kept in the workbook file");
  // Turning shadows off is still stored, so writing false succeeds.
  return change(part_, index_, [&](ChartSeries& s) {
    s.shadow = false;
    return com::S_OK;
  });
}

HRESULT Border::get_Weight(std::int32_t* weight) {
  return Series::read(part_, series_, [&](const ChartSeries& s, const Chart&) {
    *weight = to_constant(kWeights, s.line_weight);
    return com::S_OK;
  });
}

HRESULT Border::put_Weight(std::int32_t weight) {
  // An unknown weight number is refused inside change, leaving the series as it was.
  return Series::change(
      part_, series_, [&](ChartSeries& s) { return from_constant(kWeights, weight, "border weight", &s.line_weight); });
}

HRESULT Border::get_LineStyle(std::int32_t* style) {
  return Series::read(part_, series_, [&](const ChartSeries& s, const Chart&) {
    *style = to_constant(kLineStyles, s.line);
    return com::S_OK;
  });
}

HRESULT Border::put_LineStyle(std::int32_t style) {
  return Series::change(part_, series_,
                        [&](ChartSeries& s) { return from_constant(kLineStyles, style, "line style", &s.line); });
}

}  // namespace office::spreadsheet
