// The classes behind the spreadsheet model's interfaces. The application owns its
// workbooks; every other object holds the workbook it belongs to, so a sheet, range or chart
// the caller keeps stays valid after its workbook closes (it then only reports errors).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "com/result.h"
#include "office/chart.h"
#include "office/control_container.h"
#include "office/workbook.h"
#include "spreadsheet/tables.h"

namespace office::spreadsheet {

// Declared ahead so WorkbookObject can keep a pointer back to its application.
class Application;

// What the office side reaches of the host's errors: a description and the code.
HRESULT fail(HRESULT hr, std::string description);
// Used for refused arguments, while fail takes an explicit code such as E_FAIL or E_NOTIMPL.
HRESULT invalid(std::string description);

// Gives an object made by com::make its IDispatch face, so any of the model's classes can be
// returned as a DispatchPtr.
template <class T>
DispatchPtr as_object(const Ptr<T>& p) {
  return DispatchPtr(static_cast<com::IDispatch*>(p.get()));
}

// A rectangle of cells.
struct Area {
  // Inclusive corners: first is the top-left and last the bottom-right. rows() and columns() count
  // on that order.
  CellAddress first;
  CellAddress last;
  // Inclusive count: B2:D10 has 10 - 2 + 1 = 9 rows and D - B + 1 = 3 columns.
  std::uint32_t rows() const { return last.row() - first.row() + 1; }
  std::uint32_t columns() const { return last.column() - first.column() + 1; }
};

// The workbook object a caller holds. It owns the office::Workbook and the charts not yet placed
// on a sheet, and hands out sheet and chart objects that hold it in turn.
class WorkbookObject : public com::DispatchObject<kWorkbookTable, office::IControlContainer> {
 public:
  WorkbookObject(Application* app, office::Workbook book, std::string name);

  // Direct access to the model workbook; Location finds the target worksheet through it.
  office::Workbook& book() { return book_; }
  Application* app() const { return app_; }
  // Called when the application goes or closes the workbook: the objects the caller still
  // holds then fail instead of reaching a workbook that is no longer open.
  void detach() {
    app_ = nullptr;
    open_ = false;
  }
  bool open() const { return open_; }
  // ChartPart::read, ChartPart::change and ChartObj::Location call this first and return its
  // failure unchanged.
  [[nodiscard]] HRESULT check_open() const;
  const std::string& name() const { return name_; }

  // --- IControlContainer: the toolbar control's state, kept in the workbook's file ---
  HRESULT GetControlProperties(std::optional<com::PropertyBag>* bag) override;
  HRESULT SetControlProperties(const com::PropertyBag& bag) override;

  // Charts made by Charts.Add that no Location has placed on a sheet yet.
  std::vector<std::shared_ptr<Chart>>& chart_sheets() { return chart_sheets_; }
  // The counter is bumped before formatting, so the first name is Chart1 and the next Chart2. The
  // counter only grows here, so a number is not handed out twice.
  std::string next_chart_sheet_name() { return fmt::format("Chart{}", ++chart_sheets_made_); }
  // The chart the caller works on: made, placed or activated last; sheet is where it lies
  // (null for a chart of its own).
  void set_active_chart(std::shared_ptr<Chart> chart, office::Worksheet* sheet) {
    // Chart and sheet are replaced together. Location calls this with the worksheet once it has
    // placed a chart.
    active_chart_ = std::move(chart);
    active_chart_sheet_ = sheet;
  }
  DispatchPtr active_chart();

  DispatchPtr sheet_object(office::Worksheet& sheet);
  // Location passes a null sheet for a chart still standing alone and the worksheet once the chart
  // is placed.
  DispatchPtr chart_object(std::shared_ptr<Chart> chart, office::Worksheet* sheet);
  [[nodiscard]] HRESULT activate_sheet(office::Worksheet& sheet);

  HRESULT get_Name(std::string* name) override;
  HRESULT get_FullName(std::string* name) override;
  HRESULT get_Path(std::string* path) override;
  HRESULT get_Worksheets(const Variant& index, DispatchPtr* sheets) override;
  HRESULT get_Charts(const Variant& index, DispatchPtr* charts) override;
  HRESULT get_ActiveSheet(DispatchPtr* sheet) override;
  HRESULT get_ActiveChart(DispatchPtr* chart) override;
  HRESULT Activate() override;
  HRESULT Save() override;
  HRESULT SaveAs(const std::string& file) override;
  HRESULT Close(const Variant& save_changes, const Variant& file) override;
  HRESULT get_Application(DispatchPtr* app) override;

 private:
  [[nodiscard]] HRESULT check_charts_placed() const;

  // Raw pointer back to the owner, cleared by detach.
  Application* app_;
  office::Workbook book_;
  std::string name_;  // "Book1" until saved, then the file's name
  bool open_ = true;
  // Shared with the ChartObj and chart-part objects made for these charts. Location erases a chart
  // from here once a worksheet has taken it.
  std::vector<std::shared_ptr<Chart>> chart_sheets_;
  // The counter behind next_chart_sheet_name.
  unsigned chart_sheets_made_ = 0;
  // A shared pointer, so the active chart lives on after it leaves chart_sheets_.
  std::shared_ptr<Chart> active_chart_;
  // Null for a chart that stands alone, as the set_active_chart comment says.
  office::Worksheet* active_chart_sheet_ = nullptr;
};

// The root object. It holds the open workbooks, the active one, the settings behind its properties
// and the event sinks that Advise registers.
class Application : public com::DispatchObject<kApplicationTable> {
 public:
  explicit Application(Ptr<AddIns> addins) : addins_(std::move(addins)) {}
  ~Application() override;

  [[nodiscard]] com::Result<Ptr<WorkbookObject>> active_workbook() const;
  // Makes book the active workbook, raising WorkbookDeactivate for the one before and
  // WorkbookActivate for it.
  void activate(WorkbookObject* book);
  // Takes the workbook by raw pointer; books_ holds the owning Ptr.
  void close(WorkbookObject* book);
  com::Result<Ptr<WorkbookObject>> add_workbook();
  com::Result<Ptr<WorkbookObject>> open_workbook(const std::string& file);
  const std::vector<Ptr<WorkbookObject>>& workbooks() const { return books_; }

  HRESULT get_ActiveWorkbook(DispatchPtr* book) override;
  HRESULT get_Workbooks(const Variant& index, DispatchPtr* books) override;
  HRESULT get_Worksheets(const Variant& index, DispatchPtr* sheets) override;
  HRESULT get_ActiveSheet(DispatchPtr* sheet) override;
  HRESULT get_ActiveCell(DispatchPtr* cell) override;
  HRESULT get_ActiveChart(DispatchPtr* chart) override;
  HRESULT get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) override;
  HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) override;
  HRESULT get_Charts(const Variant& index, DispatchPtr* charts) override;
  HRESULT get_ScreenUpdating(VariantBool* on) override;
  HRESULT put_ScreenUpdating(VariantBool on) override;
  HRESULT get_Cursor(std::int32_t* cursor) override;
  HRESULT put_Cursor(std::int32_t cursor) override;
  HRESULT get_StatusBar(Variant* text) override;
  HRESULT put_StatusBar(const Variant& text) override;
  HRESULT get_DisplayStatusBar(VariantBool* shown) override;
  HRESULT put_DisplayStatusBar(VariantBool shown) override;
  HRESULT InchesToPoints(double inches, double* points) override;
  HRESULT get_Visible(VariantBool* visible) override;
  HRESULT put_Visible(VariantBool visible) override;
  HRESULT get_WindowState(std::int32_t* state) override;
  HRESULT put_WindowState(std::int32_t state) override;
  HRESULT get_Application(DispatchPtr* app) override;
  HRESULT Advise(com::IDispatch* sink, std::int32_t* cookie) override;
  HRESULT Unadvise(std::int32_t cookie) override;
  HRESULT get_AddIns(DispatchPtr* addins) override;
  HRESULT get_CommandBars(DispatchPtr* bars) override;

 private:
  [[nodiscard]] HRESULT active_sheet(DispatchPtr* sheet);
  void raise(const char* event, WorkbookObject* book);

  // Owns the workbooks; each WorkbookObject keeps only a raw pointer back.
  std::vector<Ptr<WorkbookObject>> books_;
  // Starts null, before any workbook is made active.
  WorkbookObject* active_ = nullptr;
  unsigned books_made_ = 0;
  bool screen_updating_ = true;
  std::int32_t cursor_ = -4143;  // xlDefault
  // Held as a Variant starting at false, so it can hold false as well as text.
  Variant status_bar_ = Variant(false);
  bool display_status_bar_ = true;
  bool visible_ = false;
  std::int32_t window_state_ = -4143;  // xlNormal
  // Keyed by cookie: Advise gives one out and Unadvise takes one back.
  std::map<std::int32_t, DispatchPtr> sinks_;
  std::int32_t next_cookie_ = 1;
  Ptr<AddIns> addins_;
};

// Holds only the application, whose workbooks() list is what a collection of workbooks reads.
class Workbooks : public com::DispatchObject<kWorkbooksTable> {
 public:
  explicit Workbooks(Ptr<Application> app) : app_(std::move(app)) {}
  HRESULT Add(const Variant& template_, DispatchPtr* book) override;
  HRESULT Open(const std::string& file, DispatchPtr* book) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* book) override;

 private:
  Ptr<Application> app_;
};

// Holds only the workbook, not a list of sheets.
class Worksheets : public com::DispatchObject<kWorksheetsTable> {
 public:
  explicit Worksheets(Ptr<WorkbookObject> book) : book_(std::move(book)) {}
  HRESULT Add(const Variant& before, const Variant& after, const Variant& count, const Variant& type,
              DispatchPtr* sheet) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* sheet) override;

 private:
  Ptr<WorkbookObject> book_;
};

// A worksheet as the caller sees it. book_ keeps the workbook object, and sheet_ is a plain
// pointer into the model workbook.
class SheetObject : public com::DispatchObject<kWorksheetTable> {
 public:
  SheetObject(Ptr<WorkbookObject> book, office::Worksheet& sheet) : book_(std::move(book)), sheet_(&sheet) {}
  office::Worksheet& sheet() const { return *sheet_; }
  const Ptr<WorkbookObject>& workbook() const { return book_; }

  HRESULT get_Name(std::string* name) override;
  HRESULT put_Name(const std::string& name) override;
  HRESULT get_Index(std::int32_t* index) override;
  HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) override;
  HRESULT get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) override;
  HRESULT get_Shapes(const Variant& index, DispatchPtr* shapes) override;
  HRESULT get_ChartObjects(const Variant& index, DispatchPtr* objects) override;
  HRESULT Activate() override;
  HRESULT get_Parent(DispatchPtr* book) override;

 private:
  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
};

// Range("B3"), Range("B4:C100"), Range(cell, cell) and Cells(row, column) of a sheet.
com::Result<DispatchPtr> sheet_range(const Ptr<WorkbookObject>& book, office::Worksheet& sheet, const Variant& cell1,
                                     const Variant& cell2);
// origin has a default, so callers with no base cell can leave it out.
com::Result<DispatchPtr> sheet_cell(const Ptr<WorkbookObject>& book, office::Worksheet& sheet, const Variant& row,
                                    const Variant& column, CellAddress origin = {});

// A rectangle of cells on one sheet. each_cell and common below let its properties act on every
// cell of the area.
class Range : public com::DispatchObject<kRangeTable> {
 public:
  Range(Ptr<WorkbookObject> book, office::Worksheet& sheet, Area area)
      : book_(std::move(book)), sheet_(&sheet), area_(area) {}
  office::Worksheet& sheet() const { return *sheet_; }
  // SetSourceData reads this to lay out a chart's series.
  const Area& area() const { return area_; }

  HRESULT get_Value(Variant* value) override;
  HRESULT put_Value(const Variant& value) override;
  HRESULT get_Row(std::int32_t* row) override;
  HRESULT get_Column(std::int32_t* column) override;
  HRESULT get_Address(const Variant& row_absolute, const Variant& column_absolute, const Variant& reference_style,
                      const Variant& external, std::string* address) override;
  HRESULT Select() override;
  HRESULT get_ColumnWidth(Variant* width) override;
  HRESULT put_ColumnWidth(const Variant& width) override;
  HRESULT get_RowHeight(Variant* height) override;
  HRESULT get_HorizontalAlignment(Variant* alignment) override;
  HRESULT put_HorizontalAlignment(const Variant& alignment) override;
  HRESULT get_NumberFormat(Variant* format) override;
  HRESULT put_NumberFormat(const Variant& format) override;
  HRESULT get_Font(DispatchPtr* font) override;
  HRESULT get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) override;
  HRESULT get_Left(double* points) override;
  HRESULT get_Top(double* points) override;
  HRESULT get_Width(double* points) override;
  HRESULT get_Height(double* points) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) override;
  HRESULT get_Worksheet(DispatchPtr* sheet) override;
  HRESULT Activate() override;

  // Applies change to every cell of the range, stopping at the first failure.
  [[nodiscard]] HRESULT each_cell(const std::function<HRESULT(CellAddress)>& change) const;
  // The one value a property has over all cells, or Null when they differ.
  Variant common(const std::function<Variant(const Cell*)>& property) const;

 private:
  // Ranges consult the workbook's open state just as the chart objects do.
  [[nodiscard]] HRESULT check_open() const { return book_->check_open(); }

  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
  Area area_;
};

// Holds the range, so bold and underline act on the same cells the Font came from.
class Font : public com::DispatchObject<kFontTable> {
 public:
  explicit Font(Ptr<Range> range) : range_(std::move(range)) {}
  HRESULT get_Bold(Variant* bold) override;
  HRESULT put_Bold(const Variant& bold) override;
  HRESULT get_Underline(Variant* underline) override;
  HRESULT put_Underline(const Variant& underline) override;

 private:
  Ptr<Range> range_;
};

// The text of a cell or a title, reached through the object that holds it.
class Characters : public com::DispatchObject<kCharactersTable> {
 public:
  using Getter = std::function<HRESULT(std::string*)>;
  using Setter = std::function<HRESULT(const std::string&)>;
  // get and put are the holder's own text accessors; ChartTitle passes closures over its get_Text
  // and put_Text.
  Characters(Getter get, Setter put) : get_(std::move(get)), put_(std::move(put)) {}
  // Characters(start, length) as the hosts take it: the whole text, which is all this model
  // replaces; a part of it is refused.
  static com::Result<DispatchPtr> make(const Variant& start, const Variant& length, Getter get, Setter put);
  HRESULT get_Text(std::string* text) override { return get_(text); }
  HRESULT put_Text(const std::string& text) override { return put_(text); }

 private:
  Getter get_;
  Setter put_;
};

// The workbook's charts. Add's charts are those kept in chart_sheets until Location places them.
class Charts : public com::DispatchObject<kChartsTable> {
 public:
  explicit Charts(Ptr<WorkbookObject> book) : book_(std::move(book)) {}
  HRESULT Add(const Variant& before, const Variant& after, const Variant& count, DispatchPtr* chart) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* chart) override;

 private:
  Ptr<WorkbookObject> book_;
};

// The chart object. sheet_ is the worksheet that holds the chart, or null for a chart that stands
// alone.
class ChartObj : public com::DispatchObject<kChartTable> {
 public:
  ChartObj(Ptr<WorkbookObject> book, std::shared_ptr<Chart> chart, office::Worksheet* sheet)
      : book_(std::move(book)), chart_(std::move(chart)), sheet_(sheet) {}

  HRESULT get_ChartType(std::int32_t* type) override;
  HRESULT put_ChartType(std::int32_t type) override;
  HRESULT SetSourceData(com::IDispatch* source, const Variant& plot_by) override;
  HRESULT get_HasTitle(VariantBool* has) override;
  HRESULT put_HasTitle(VariantBool has) override;
  HRESULT get_ChartTitle(DispatchPtr* title) override;
  HRESULT get_HasLegend(VariantBool* has) override;
  HRESULT put_HasLegend(VariantBool has) override;
  HRESULT Axes(const Variant& type, const Variant& group, DispatchPtr* axis) override;
  HRESULT SeriesCollection(const Variant& index, DispatchPtr* series) override;
  HRESULT ApplyDataLabels(const Variant& type, const Variant& legend_key, const Variant& auto_text,
                          const Variant& has_leader_lines) override;
  // where 1 keeps a standing chart as it is, and where 2 with a worksheet name places it there.
  HRESULT Location(std::int32_t where, const Variant& name, DispatchPtr* chart) override;
  HRESULT get_Name(std::string* name) override;

 private:
  // Every change goes through here: the chart is generated again on the next save.
  [[nodiscard]] HRESULT change(const std::function<HRESULT(Chart&)>& edit);

  Ptr<WorkbookObject> book_;
  // Shared with the workbook's list and every chart-part object, so an edit made through any of
  // them is seen by all.
  std::shared_ptr<Chart> chart_;
  // Location does not change this field; it returns a new object for the placed chart.
  office::Worksheet* sheet_;
};

// The part of a chart a title, axis, series or border object edits, with the chart's
// change bookkeeping.
class ChartPart {
 public:
  // Copies share the same chart, so titles, axes and series hold a ChartPart by value.
  ChartPart(Ptr<WorkbookObject> book, std::shared_ptr<Chart> chart)
      : book_(std::move(book)), chart_(std::move(chart)) {}
  // read passes the live chart; change passes a copy and commits it only when edit succeeds.
  [[nodiscard]] HRESULT read(const std::function<HRESULT(const Chart&)>& look) const;
  [[nodiscard]] HRESULT change(const std::function<HRESULT(Chart&)>& edit) const;
  const Ptr<WorkbookObject>& book() const { return book_; }
  const std::shared_ptr<Chart>& chart() const { return chart_; }

 private:
  Ptr<WorkbookObject> book_;
  std::shared_ptr<Chart> chart_;
};

// The title of a chart or of one of its axes.
enum class TitleOf { chart, category_axis, value_axis };

// of_ chooses which title this is. Its text and has-flag are reached through the chart part on
// every call, so the object follows later chart edits.
class ChartTitle : public com::DispatchObject<kChartTitleTable> {
 public:
  ChartTitle(ChartPart part, TitleOf of) : part_(std::move(part)), of_(of) {}
  HRESULT get_Text(std::string* text) override;
  HRESULT put_Text(const std::string& text) override;
  HRESULT get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) override;

 private:
  ChartPart part_;
  TitleOf of_;
};

// Reaches the value axis or the category axis of the chart, chosen by value_axis_.
class Axis : public com::DispatchObject<kAxisTable> {
 public:
  Axis(ChartPart part, bool value_axis) : part_(std::move(part)), value_axis_(value_axis) {}
  HRESULT get_HasTitle(VariantBool* has) override;
  HRESULT put_HasTitle(VariantBool has) override;
  HRESULT get_AxisTitle(DispatchPtr* title) override;
  HRESULT get_MinimumScale(double* value) override;
  HRESULT put_MinimumScale(double value) override;
  HRESULT get_MaximumScale(double* value) override;
  HRESULT put_MaximumScale(double value) override;
  HRESULT get_MinimumScaleIsAuto(VariantBool* is_auto) override;
  HRESULT put_MinimumScaleIsAuto(VariantBool is_auto) override;
  HRESULT get_MaximumScaleIsAuto(VariantBool* is_auto) override;
  HRESULT put_MaximumScaleIsAuto(VariantBool is_auto) override;
  HRESULT get_TickLabelPosition(std::int32_t* position) override;
  HRESULT put_TickLabelPosition(std::int32_t position) override;
  HRESULT get_MajorTickMark(std::int32_t* mark) override;
  HRESULT put_MajorTickMark(std::int32_t mark) override;
  HRESULT get_MinorTickMark(std::int32_t* mark) override;
  HRESULT put_MinorTickMark(std::int32_t mark) override;

 private:
  [[nodiscard]] HRESULT read(const std::function<HRESULT(const ChartAxis&)>& look) const;
  [[nodiscard]] HRESULT change(const std::function<HRESULT(ChartAxis&)>& edit) const;

  ChartPart part_;
  // True for the value (y) axis, which Axes gives for type 2; false for the category (x) axis,
  // type 1.
  bool value_axis_;
};

// Holds no series itself; Count and Item read the chart each time.
class SeriesList : public com::DispatchObject<kSeriesCollectionTable> {
 public:
  explicit SeriesList(ChartPart part) : part_(std::move(part)) {}
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* series) override;

 private:
  ChartPart part_;
};

// One series, named by its place in the chart's series list.
class Series : public com::DispatchObject<kSeriesTable> {
 public:
  Series(ChartPart part, std::size_t index) : part_(std::move(part)), index_(index) {}
  HRESULT get_Border(DispatchPtr* border) override;
  HRESULT get_MarkerStyle(std::int32_t* style) override;
  HRESULT put_MarkerStyle(std::int32_t style) override;
  HRESULT get_MarkerSize(std::int32_t* size) override;
  HRESULT put_MarkerSize(std::int32_t size) override;
  HRESULT get_MarkerForegroundColorIndex(std::int32_t* index) override;
  HRESULT put_MarkerForegroundColorIndex(std::int32_t index) override;
  HRESULT get_MarkerBackgroundColorIndex(std::int32_t* index) override;
  HRESULT put_MarkerBackgroundColorIndex(std::int32_t index) override;
  HRESULT get_Smooth(VariantBool* smooth) override;
  HRESULT put_Smooth(VariantBool smooth) override;
  HRESULT get_Shadow(VariantBool* shadow) override;
  HRESULT put_Shadow(VariantBool shadow) override;

  // The series of the chart this object names; fails when the chart has fewer now.
  [[nodiscard]] static HRESULT read(const ChartPart& part, std::size_t index,
                                    const std::function<HRESULT(const ChartSeries&, const Chart&)>& look);
  // Static, so Border can reach a series through its own part and index with the same bounds
  // check.
  [[nodiscard]] static HRESULT change(const ChartPart& part, std::size_t index,
                                      const std::function<HRESULT(ChartSeries&)>& edit);

 private:
  ChartPart part_;
  // The 0-based place in the chart's series list, fixed when the object is made. It addresses
  // whatever series holds that place later.
  std::size_t index_;
};

// The line of one series. Weight and style are stored on the series, so Border carries only the
// series index.
class Border : public com::DispatchObject<kBorderTable> {
 public:
  Border(ChartPart part, std::size_t series) : part_(std::move(part)), series_(series) {}
  HRESULT get_Weight(std::int32_t* weight) override;
  HRESULT put_Weight(std::int32_t weight) override;
  HRESULT get_LineStyle(std::int32_t* style) override;
  HRESULT put_LineStyle(std::int32_t style) override;

 private:
  ChartPart part_;
  // Same meaning as Series::index_, and checked the same way on each call.
  std::size_t series_;
};

class Shapes : public com::DispatchObject<kShapesTable> {
 public:
  Shapes(Ptr<WorkbookObject> book, office::Worksheet& sheet) : book_(std::move(book)), sheet_(&sheet) {}
  HRESULT AddPicture(const std::string& file, const Variant& link_to_file, const Variant& save_with_document,
                     double left, double top, double width, double height, DispatchPtr* shape) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* shape) override;

 private:
  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
};

// Holds the shape's name rather than a pointer to the shape.
class Shape : public com::DispatchObject<kShapeTable> {
 public:
  Shape(Ptr<WorkbookObject> book, office::Worksheet& sheet, std::string name)
      : book_(std::move(book)), sheet_(&sheet), name_(std::move(name)) {}
  HRESULT get_Name(std::string* name) override;
  HRESULT get_Left(double* points) override;
  HRESULT put_Left(double points) override;
  HRESULT get_Top(double* points) override;
  HRESULT put_Top(double points) override;
  HRESULT get_Width(double* points) override;
  HRESULT put_Width(double points) override;
  HRESULT get_Height(double* points) override;
  HRESULT put_Height(double points) override;
  HRESULT IncrementLeft(double points) override;
  HRESULT IncrementTop(double points) override;

 private:
  // Reads one field of the shape's Placement, chosen by member pointer, so the four position
  // getters can share one body.
  [[nodiscard]] HRESULT read(double Placement::*field, double* points) const;
  // Edits the Placement through a callback, which the put_ and Increment methods can share.
  [[nodiscard]] HRESULT move(const std::function<void(Placement&)>& edit);

  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
  std::string name_;
};

class ChartObjects : public com::DispatchObject<kChartObjectsTable> {
 public:
  ChartObjects(Ptr<WorkbookObject> book, office::Worksheet& sheet) : book_(std::move(book)), sheet_(&sheet) {}
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT get_Item(const Variant& index, DispatchPtr* object) override;

 private:
  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
};

// Pairs a chart placed on a sheet with that worksheet and the shared chart.
class ChartObject : public com::DispatchObject<kChartObjectTable> {
 public:
  ChartObject(Ptr<WorkbookObject> book, office::Worksheet& sheet, std::shared_ptr<Chart> chart)
      : book_(std::move(book)), sheet_(&sheet), chart_(std::move(chart)) {}
  HRESULT get_Name(std::string* name) override;
  HRESULT Activate() override;
  HRESULT get_Chart(DispatchPtr* chart) override;

 private:
  Ptr<WorkbookObject> book_;
  office::Worksheet* sheet_;
  std::shared_ptr<Chart> chart_;
};

// Helpers of the members: optional arguments, indexes and host constants.
bool given(const Variant& v);
// missing is the value returned when v was not given.
com::Result<bool> flag(const Variant& v, bool missing);
// A 1-based position or a name, as Item takes it; names compare without regard to case.
struct Index {
  std::int32_t position = 0;  // 0 when a name was given
  std::string name;
};
// Returns a Result; SeriesList::get_Item hands its failure back as is.
com::Result<Index> index_of(const Variant& v);
// The 0-based place of the item an Index names among count items named by name_of.
std::optional<std::size_t> find_item(const Index& which, std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& name_of);

}  // namespace office::spreadsheet
