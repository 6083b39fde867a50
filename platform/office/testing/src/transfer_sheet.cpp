/*
 * Implements write_transfer_sheet by driving the spreadsheet application through IDispatch member
 * names alone. A Calls object carries one HRESULT through every call. Once a call fails, the later
 * get, put and object calls do nothing and return empty values. The code can therefore chain calls
 * without checks and report only the first failure. In order, it adds the sheet to the active
 * workbook, writes the waveform block as one array, fills the measurement column, adds the
 * optional chart and picture, and selects the start cell.
 */
#include "office/testing/transfer_sheet.h"

#include <cmath>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/variant.h"

namespace office::testing {
namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;

// Late-bound calls that stop at the first failure and keep its code.
class Calls {
 public:
  // Holds the first failing code; get and put return early once it has failed.
  com::HRESULT hr = com::S_OK;

  Variant get(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
    if (com::failed(hr) || !o) return Variant();
    // Method and property-get together let one call serve both indexed properties such as Range
    // and Cells and methods such as Add.
    auto r = com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
    hr = r.hr();
    return r ? *r : Variant();
  }
  DispatchPtr object(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
    Variant v = get(o, name, std::move(args));
    auto d = v.to_dispatch();
    // A call that succeeds but yields no object becomes a failure with the conversion's code, so
    // the missing object is reported.
    if (com::succeeded(hr) && !d) hr = d.hr();
    return d ? *d : DispatchPtr();
  }
  void put(const DispatchPtr& o, std::string_view name, Variant value) {
    if (com::failed(hr) || !o) return;
    hr = com::put_property(o.get(), name, std::move(value));
  }
  double number(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
    // A failed call or an unconvertible value gives 0; a failed conversion does not touch hr.
    auto v = get(o, name, std::move(args)).to_r8();
    return v ? *v : 0;
  }
  std::string text(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
    auto v = get(o, name, std::move(args)).to_text();
    return v ? *v : std::string();
  }
  std::int32_t whole(const DispatchPtr& o, std::string_view name) {
    auto v = get(o, name).to_i4();
    return v ? *v : 0;
  }
};

constexpr std::int32_t kCentre = -4108;
constexpr const char* kScientific = "0.00E+00";

}  // namespace

// Points lie 1e-11 apart, so point 100 is at 1e-9. The value is a sine of i/8 radians with
// amplitude 0.05, for example 0.05·sin 1 ≈ 0.042 at point 8.
double transfer_time(int i) { return i * 1e-11; }
double transfer_value(int i) { return 0.05 * std::sin(i / 8.0); }

com::HRESULT write_transfer_sheet(com::IDispatch* application, const TransferSheet& spec) {
  Calls x;
  DispatchPtr app(application);
  // If any link fails, the rest of the chain yields a null object, and later calls on sheet do
  // nothing.
  DispatchPtr sheet = x.object(x.object(x.object(app, "ActiveWorkbook"), "Worksheets"), "Add");
  x.put(sheet, "Name", spec.name);
  DispatchPtr start = x.object(sheet, "Range", {spec.start});
  // With the default start "B3", r is 3 and c is 2.
  int r = x.whole(start, "Row"), c = x.whole(start, "Column");
  auto cell = [&](int row, int column) { return x.object(sheet, "Cells", {row, column}); };

  // The waveform block: headings and the time and data columns, in one array.
  auto rows = static_cast<std::size_t>(spec.points + 1);
  // The time column comes first, then the Chan 1 column. Index 0 and index rows hold the headings;
  // with 100 points, rows is 101 and "Chan 1" sits at index 101.
  std::vector<Variant> values(rows * 2);
  values[0] = "Time";
  values[rows] = "Chan 1";
  for (int i = 1; i <= spec.points; ++i) {
    values[static_cast<std::size_t>(i)] = transfer_time(i);
    values[rows + static_cast<std::size_t>(i)] = transfer_value(i);
  }
  auto array = com::SafeArray::variants({{0, static_cast<std::uint32_t>(rows)}, {0, 2}}, std::move(values));
  if (!array) return array.hr();
  // Address(false, false) gives relative addresses; the default spec yields "B3:C103".
  std::string address = fmt::format("{}:{}", x.text(cell(r, c), "Address", {false, false}),
                                    x.text(cell(r + spec.points, c + 1), "Address", {false, false}));
  DispatchPtr block = x.object(sheet, "Range", {address});
  x.put(block, "Value", Variant(std::move(*array)));
  x.put(block, "ColumnWidth", x.number(block, "ColumnWidth") * 2);
  x.put(block, "HorizontalAlignment", kCentre);
  x.put(block, "NumberFormat", kScientific);

  // The measurement column: widened, the group heading, the items.
  DispatchPtr column = cell(r, c + 2);
  x.put(column, "ColumnWidth", x.number(column, "ColumnWidth") * 3.5);
  x.put(column, "Value", "Amplitude");
  x.put(column, "HorizontalAlignment", kCentre);
  x.put(x.object(column, "Font"), "Bold", true);
  x.put(x.object(column, "Font"), "Underline", true);
  for (int k = 1; k <= spec.items; ++k) {
    // Item k has its label at row r+3k-1 and its value at r+3k. With r = 3 that is rows 5 and 6,
    // then 8 and 9, leaving a blank row before each pair.
    DispatchPtr label = cell(r + 3 * k - 1, c + 2), value = cell(r + 3 * k, c + 2);
    x.put(label, "Value", fmt::format("Item {} (V)", k));
    x.put(label, "HorizontalAlignment", kCentre);
    x.put(value, "HorizontalAlignment", kCentre);
    x.put(value, "Value", k / 1000.0);
    x.put(value, "NumberFormat", kScientific);
  }

  if (spec.chart) {
    x.put(app, "ScreenUpdating", false);
    // The source skips the heading row: rows r+1 to r+points of both block columns.
    DispatchPtr source = x.object(sheet, "Range", {cell(r + 1, c), cell(r + spec.points, c + 1)});
    DispatchPtr chart = x.object(x.object(app, "Charts"), "Add");
    x.put(chart, "ChartType", -4169);
    x.get(chart, "SetSourceData", {source, 2});
    x.put(chart, "HasTitle", true);
    x.put(x.object(x.object(chart, "ChartTitle"), "Characters"), "Text", "Ormelin ZDX (47310)");
    x.put(chart, "HasLegend", false);
    DispatchPtr y = x.object(chart, "Axes", {2, 1});
    x.put(y, "HasTitle", true);
    x.put(x.object(x.object(y, "AxisTitle"), "Characters"), "Text", "Voltage (V)");
    DispatchPtr t = x.object(chart, "Axes", {1, 1});
    x.put(t, "HasTitle", true);
    x.put(x.object(t, "AxisTitle"), "Text", "Time (Sec)");
    x.put(t, "MajorTickMark", 2);
    x.put(t, "MinorTickMark", -4142);
    x.put(t, "TickLabelPosition", -4134);
    // The axis limits are read back from the first and last time cells, so the axis spans exactly
    // the data, from 1e-11 to 1e-9 by default.
    x.put(t, "MinimumScale", x.get(cell(r + 1, c), "Value"));
    x.put(t, "MaximumScale", x.get(cell(r + spec.points, c), "Value"));
    x.get(chart, "ApplyDataLabels", {-4142, false});
    // Moves the chart onto the sheet named spec.name.
    x.get(chart, "Location", {2, spec.name});
    // The chart is found by the name "Chart 1" and moved 200 points to the right.
    x.get(x.object(sheet, "Shapes", {"Chart 1"}), "IncrementLeft", {200});
    x.get(x.object(sheet, "ChartObjects", {"Chart 1"}), "Activate");
    DispatchPtr series = x.object(x.object(app, "ActiveChart"), "SeriesCollection", {1});
    x.put(x.object(series, "Border"), "Weight", 1);
    x.put(x.object(series, "Border"), "LineStyle", -4142);
    x.put(series, "MarkerBackgroundColorIndex", 27);
    x.put(series, "MarkerForegroundColorIndex", 27);
    x.put(series, "MarkerStyle", 8);
    x.put(series, "Smooth", false);
    x.put(series, "MarkerSize", 2);
    x.put(series, "Shadow", false);
    x.put(app, "ScreenUpdating", true);
  }

  if (spec.picture) {
    // 640 x 480 pixels of a 96-dpi screen.
    DispatchPtr anchor = x.object(sheet, "Range",
                                  {cell(r + spec.picture_row, c + 4), cell(r + spec.picture_row + 1, c + 5)});
    // At 72 points an inch, 640/96 inches gives 480 points of width and 480/96 inches gives 360
    // points of height.
    double width = x.number(app, "InchesToPoints", {640.0 / 96}),
           height = x.number(app, "InchesToPoints", {480.0 / 96});
    x.get(x.object(sheet, "Shapes"), "AddPicture",
          {spec.picture->string(), 0, 1, x.get(anchor, "Left"), x.get(anchor, "Top"), width, height});
  }
  x.get(x.object(app, "Range", {spec.start}), "Select");
  // Returns S_OK or the code of the first failed call.
  return x.hr;
}

}  // namespace office::testing
