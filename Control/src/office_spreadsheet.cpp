/*
 * Implements the Spreadsheet interface over a late-bound spreadsheet application reached through
 * its IDispatch app object. Each public member wraps its host calls in guarded, so the helpers
 * call, put, object and expect can end the member at the first failure, and the member returns
 * that HRESULT; bad_alloc becomes E_OUTOFMEMORY. WorksheetsAdd must run first: it stores the new
 * sheet in sheet_, and every member addressed by cells reaches them through sheet() and range(),
 * which fail with E_UNEXPECTED until a sheet has been added. Application-level members such as
 * screen updating, cursor, Select and charts go to app_ directly.
 */
#include "control/office_spreadsheet.h"

#include <fmt/format.h>
#include <new>
#include <utility>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "control/transferfailure.h"

namespace control {

namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;

// Members are called as Basic calls them: as a method or a property get, whichever the
// object has under the name.
constexpr std::uint16_t kCallFlags = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;

// Chart.Location: embedded as an object on a sheet.
constexpr std::int32_t kLocationAsObject = 2;
// The value axis and the category axis, in the primary axis group.
constexpr std::int32_t kValueAxis = 2;
constexpr std::int32_t kCategoryAxis = 1;
constexpr std::int32_t kPrimaryGroup = 1;
// The name the host gives the first chart placed on a fresh sheet; the output sheet is
// always a fresh one.
constexpr const char* kFirstChartName = "Chart 1";

// Each call fails with the host's code and the error information it published.
Variant call(const DispatchPtr& at, std::string_view name, std::vector<Variant> args = {}) {
  return check(com::invoke(at.get(), name, kCallFlags, std::move(args)));
}

void put(const DispatchPtr& at, std::string_view name, Variant value) {
  check(com::put_property(at.get(), name, std::move(value)));
}

// The object a member returns. Anything else is the host's fault, named by the member.
DispatchPtr object(const DispatchPtr& at, std::string_view name, std::vector<Variant> args = {}) {
  // The result is dereferenced first so that a by-reference Variant still yields its object; a
  // value that is no object and a returned Nothing fail with different messages, the latter as
  // E_POINTER.
  auto d = call(at, name, std::move(args)).deref().to_dispatch();
  if (!d)
    throw TransferFailure{
        com::report_error(d.hr(), fmt::format("The spreadsheet's {} did not return an object.", name))};
  if (!*d)
    throw TransferFailure{
        com::report_error(com::E_POINTER, fmt::format("The spreadsheet's {} returned Nothing.", name))};
  return std::move(d).value();
}

// Hands back the value or reports the member and what it should have returned; e.g. a failed Row
// conversion reads "The spreadsheet's Row did not return a row number."
template <class T>
T expect(com::Result<T> value, std::string_view name, std::string_view what) {
  if (!value)
    throw TransferFailure{
        com::report_error(value.hr(), fmt::format("The spreadsheet's {} did not return {}.", name, what))};
  return std::move(value).value();
}

// Runs one member's calls; the first failure ends them and is the member's result.
template <class F>
com::HRESULT guarded(F&& calls) {
  // Only TransferFailure and bad_alloc are caught; any other exception leaves the member. The
  // failure's HRESULT was reported where it was thrown, so it is returned as it is.
  try {
    calls();
    return com::S_OK;
  } catch (const TransferFailure& failure) {
    return failure.hr;
  } catch (const std::bad_alloc&) {
    return com::report_error(com::E_OUTOFMEMORY, "There is not enough memory for the spreadsheet's call.");
  }
}

template <class T, class F>
com::Result<T> guarded_value(F&& calls) {
  // value is default-constructed before the calls, so T needs a default constructor; it is handed
  // back only when guarded reports success.
  T value{};
  com::HRESULT hr = guarded([&] { value = calls(); });
  if (com::failed(hr)) return com::Result<T>::fail(hr);
  return value;
}

class OfficeSpreadsheet final : public Spreadsheet {
 public:
  explicit OfficeSpreadsheet(DispatchPtr app) : app_(std::move(app)) {}

  com::HRESULT WorksheetsAdd() override {
    // A failed add leaves no output sheet, so that nothing lands on an earlier transfer's.
    sheet_ = {};
    // Each link of ActiveWorkbook, Worksheets, Add must be a non-null object, and sheet_ is
    // assigned only when all three succeed.
    return guarded([&] { sheet_ = object(object(object(app_, "ActiveWorkbook"), "Worksheets"), "Add"); });
  }

  com::HRESULT put_Name(std::string_view name) override {
    return guarded([&] { put(sheet(), "Name", Variant(name)); });
  }

  com::Result<CellIndex> RangeCell(std::string_view address) override {
    // The address is resolved through Range on the output sheet, and its Row and Column become the
    // CellIndex; either one failing to convert to a whole number fails the member.
    return guarded_value<CellIndex>([&] {
      DispatchPtr range = object(sheet(), "Range", {Variant(address)});
      return CellIndex{expect(call(range, "Row").to_i4(), "Row", "a row number"),
                       expect(call(range, "Column").to_i4(), "Column", "a column number")};
    });
  }

  com::Result<Variant> get_Value(const CellRange& cells) override {
    return guarded_value<Variant>([&] { return call(range(cells), "Value"); });
  }

  com::HRESULT put_Value(const CellRange& cells, const Variant& value) override {
    return guarded([&] { put(range(cells), "Value", value); });
  }

  com::HRESULT put_HorizontalAlignment(const CellRange& cells, std::int32_t alignment) override {
    return guarded([&] { put(range(cells), "HorizontalAlignment", Variant(alignment)); });
  }

  com::HRESULT put_NumberFormat(const CellRange& cells, std::string_view format) override {
    return guarded([&] { put(range(cells), "NumberFormat", Variant(format)); });
  }

  com::HRESULT put_FontBold(const CellRange& cells, bool bold) override {
    // The Font object is fetched afresh for each write, from the range built for these cells.
    return guarded([&] { put(object(range(cells), "Font"), "Bold", Variant(bold)); });
  }

  com::HRESULT put_FontUnderline(const CellRange& cells, bool underline) override {
    return guarded([&] { put(object(range(cells), "Font"), "Underline", Variant(underline)); });
  }

  com::Result<double> get_ColumnWidth(const CellRange& cells) override {
    return guarded_value<double>(
        [&] { return expect(call(range(cells), "ColumnWidth").to_r8(), "ColumnWidth", "a width"); });
  }

  com::HRESULT put_ColumnWidth(const CellRange& cells, double width) override {
    return guarded([&] { put(range(cells), "ColumnWidth", Variant(width)); });
  }

  com::Result<bool> get_ScreenUpdating() override {
    return guarded_value<bool>(
        [&] { return expect(call(app_, "ScreenUpdating").to_bool(), "ScreenUpdating", "true or false"); });
  }

  com::HRESULT put_ScreenUpdating(bool on) override {
    return guarded([&] { put(app_, "ScreenUpdating", Variant(on)); });
  }

  com::HRESULT put_Cursor(std::int32_t cursor) override {
    return guarded([&] { put(app_, "Cursor", Variant(cursor)); });
  }

  com::HRESULT Select(std::string_view address) override {
    // Goes through app_'s Range rather than sheet(), so it works before any sheet has been added
    // and does not check for one.
    return guarded([&] { call(object(app_, "Range", {Variant(address)}), "Select"); });
  }

  com::HRESULT AddChart(const ChartSpec& spec) override {
    return guarded([&] {
      // The source range is resolved before Charts.Add, so a missing output sheet fails the member
      // before a chart is created.
      DispatchPtr source = range(spec.source);
      DispatchPtr chart = object(object(app_, "Charts"), "Add");
      put(chart, "ChartType", Variant(spec.chart_type));
      call(chart, "SetSourceData", {Variant(source), Variant(spec.plot_by)});
      put(chart, "HasTitle", Variant(true));
      put(object(object(chart, "ChartTitle"), "Characters"), "Text", Variant(spec.title));
      put(chart, "HasLegend", Variant(false));

      // Axes takes the axis kind and the axis group; the value axis title is written through
      // AxisTitle.Characters.Text like the chart title.
      DispatchPtr value_axis = object(chart, "Axes", {Variant(kValueAxis), Variant(kPrimaryGroup)});
      put(value_axis, "HasTitle", Variant(true));
      put(object(object(value_axis, "AxisTitle"), "Characters"), "Text", Variant(spec.value_axis_title));

      DispatchPtr time_axis = object(chart, "Axes", {Variant(kCategoryAxis), Variant(kPrimaryGroup)});
      put(time_axis, "HasTitle", Variant(true));
      put(object(time_axis, "AxisTitle"), "Text", Variant(spec.category_axis_title));
      put(time_axis, "MajorTickMark", Variant(spec.major_tick_mark));
      put(time_axis, "MinorTickMark", Variant(spec.minor_tick_mark));
      put(time_axis, "TickLabelPosition", Variant(spec.tick_label_position));
      put(time_axis, "MinimumScale", Variant(spec.minimum_scale));
      put(time_axis, "MaximumScale", Variant(spec.maximum_scale));

      call(chart, "ApplyDataLabels", {Variant(spec.data_labels), Variant(false)});
      // After Location the chart is looked up on the output sheet by kFirstChartName, which relies
      // on location_sheet being that sheet and the chart being its first; the shape is then moved
      // right by increment_left.
      call(chart, "Location", {Variant(kLocationAsObject), Variant(spec.location_sheet)});
      call(object(sheet(), "Shapes", {Variant(kFirstChartName)}), "IncrementLeft", {Variant(spec.increment_left)});
      call(object(sheet(), "ChartObjects", {Variant(kFirstChartName)}), "Activate");

      // Without a marker color index the series styling is skipped and the chart keeps what the
      // host gave it.
      if (!spec.marker_color_index) return;
      // ActiveChart relies on the Activate just above; SeriesCollection(1) is its first series,
      // and both marker colors get the same index.
      DispatchPtr series = object(object(app_, "ActiveChart"), "SeriesCollection", {Variant(std::int32_t{1})});
      DispatchPtr border = object(series, "Border");
      put(border, "Weight", Variant(spec.border_weight));
      put(border, "LineStyle", Variant(spec.border_line_style));
      put(series, "MarkerBackgroundColorIndex", Variant(*spec.marker_color_index));
      put(series, "MarkerForegroundColorIndex", Variant(*spec.marker_color_index));
      put(series, "MarkerStyle", Variant(spec.marker_style));
      put(series, "Smooth", Variant(spec.smooth));
      put(series, "MarkerSize", Variant(spec.marker_size));
      put(series, "Shadow", Variant(spec.shadow));
    });
  }

  com::HRESULT AddPicture(const std::string& file, const CellRange& anchor, double width, double height) override {
    return guarded([&] {
      // The picture's top-left corner is taken from the anchor range's Left and Top, read before
      // Shapes.AddPicture and passed with the given width and height.
      DispatchPtr at = range(anchor);
      Variant left = call(at, "Left");
      Variant top = call(at, "Top");
      // Not linked to the file, saved with the workbook.
      call(object(sheet(), "Shapes"), "AddPicture",
           {Variant(file), Variant(std::int32_t{0}), Variant(std::int32_t{1}), std::move(left), std::move(top),
            Variant(width), Variant(height)});
    });
  }

 private:
  // The sheet the last WorksheetsAdd made: every cell written belongs to it.
  const DispatchPtr& sheet() const {
    // Fails with E_UNEXPECTED before any WorksheetsAdd and after a failed one, since WorksheetsAdd
    // clears sheet_ first.
    if (!sheet_)
      throw TransferFailure{com::report_error(com::E_UNEXPECTED, "No sheet has been added for the transfer yet.")};
    return sheet_;
  }

  // Cells(first), or Range(Cells(first), Cells(last)) for a block, on the output sheet.
  DispatchPtr range(const CellRange& cells) const {
    // Each corner is Cells(row, column); e.g. {2,3} to {4,5} gives Range(Cells(2,3), Cells(4,5)),
    // while equal corners give the single cell without a Range call.
    auto cell = [&](const CellIndex& at) { return object(sheet(), "Cells", {Variant(at.row), Variant(at.column)}); };
    DispatchPtr first = cell(cells.first);
    if (cells.first == cells.last) return first;
    return object(sheet(), "Range", {Variant(first), Variant(cell(cells.last))});
  }

  // app_ is the application object given at construction; sheet_ is null until a WorksheetsAdd
  // succeeds.
  DispatchPtr app_;
  DispatchPtr sheet_;
};

}  // namespace

// No host member is called here; the host is first touched by the first member call on the
// returned object.
std::unique_ptr<Spreadsheet> office_spreadsheet(com::Ptr<com::IDispatch> app) {
  return std::make_unique<OfficeSpreadsheet>(std::move(app));
}

}  // namespace control
