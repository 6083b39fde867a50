// The spreadsheet application's automation model: the members the office side calls, late
// bound by name as it calls a spreadsheet host, over workbooks that are .xlsx files.
//
//   com::Ptr<com::IDispatch> app = office::spreadsheet::create_application();
//   auto book = com::call_method(books, "Open", {"/data/run.xlsx"});
//   auto sheet = com::call_method(worksheets, "Add");          // before the active one
//   com::put_property(sheet, "Name", "Sep 30, 2002 23h 5m 9s");
//   com::put_property(cell, "Value", 1.5);                      // cell = Cells(4, 2)
//
// Constants are the host's enumeration values (alignment -4108 centre, chart type -4169
// scatter, tick marks, marker styles, colour indices ...). Every member fails with a
// description published as error information.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addins.h"

namespace office::spreadsheet {

using com::HRESULT;
using com::Ptr;
using com::Variant;
using com::VariantBool;
using DispatchPtr = Ptr<com::IDispatch>;

// The object create_application hands back, and the root of this model. Every getter that returns
// an object yields a DispatchPtr, so callers reach workbooks, sheets, cells and charts through
// late-bound calls on plain dispatch pointers rather than through the typed interfaces below.
struct IApplication : com::IDispatch {
  // Each interface in this file has its own iid, and a new interface needs one that none of the
  // others uses. Two interfaces sharing an iid could not be told apart when an object is asked
  // which interface it supports.
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A01}");
  using base = com::IDispatch;

  // The numbers after the members give their order in the interface. Inserting or moving a member
  // shifts every later number, so new members go at the end.
  virtual HRESULT get_ActiveWorkbook(DispatchPtr* book) = 0;  // 7
  virtual HRESULT get_Workbooks(const Variant& index, DispatchPtr* books) = 0;  // 8
  virtual HRESULT get_Worksheets(const Variant& index, DispatchPtr* sheets) = 0;  // 9
  virtual HRESULT get_ActiveSheet(DispatchPtr* sheet) = 0;  // 10
  virtual HRESULT get_ActiveCell(DispatchPtr* cell) = 0;  // 11
  virtual HRESULT get_ActiveChart(DispatchPtr* chart) = 0;  // 12
  virtual HRESULT get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) = 0;  // 13
  // Row comes before column, as in the header's Cells(4, 2), which is row 4, column 2, the cell
  // B4.
  virtual HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) = 0;  // 14
  virtual HRESULT get_Charts(const Variant& index, DispatchPtr* charts) = 0;  // 15
  // ScreenUpdating and the other flags of the application are VariantBool, while StatusBar below
  // is a Variant. Each getter and setter pair must agree on its type.
  virtual HRESULT get_ScreenUpdating(VariantBool* on) = 0;  // 16
  virtual HRESULT put_ScreenUpdating(VariantBool on) = 0;  // 17
  // The spreadsheet's Cursor is a plain 32-bit value, set and read as a pair. The word processor
  // keeps its own mouse pointer on a separate System object.
  virtual HRESULT get_Cursor(std::int32_t* cursor) = 0;  // 18
  virtual HRESULT put_Cursor(std::int32_t cursor) = 0;  // 19
  // StatusBar is a Variant here, while the word-processor application takes a std::string for the
  // same property. Code that drives both status bars has to convert between the two.
  virtual HRESULT get_StatusBar(Variant* text) = 0;  // 20
  virtual HRESULT put_StatusBar(const Variant& text) = 0;  // 21
  virtual HRESULT get_DisplayStatusBar(VariantBool* shown) = 0;  // 22
  virtual HRESULT put_DisplayStatusBar(VariantBool shown) = 0;  // 23
  // Converts a length in inches to points, the unit that the Left, Top, Width and Height members
  // of ranges and shapes use. This lets a layout given in inches be passed to AddPicture or to a
  // shape's position.
  virtual HRESULT InchesToPoints(double inches, double* points) = 0;  // 24
  virtual HRESULT get_Visible(VariantBool* visible) = 0;  // 25
  virtual HRESULT put_Visible(VariantBool visible) = 0;  // 26
  virtual HRESULT get_WindowState(std::int32_t* state) = 0;  // 27
  virtual HRESULT put_WindowState(std::int32_t state) = 0;  // 28
  virtual HRESULT get_Application(DispatchPtr* app) = 0;  // 29
  // Application events reach every advised sink late bound, by the names WorkbookActivate
  // and WorkbookDeactivate with the workbook as the argument; a sink may lack either.
  virtual HRESULT Advise(com::IDispatch* sink, std::int32_t* cookie) = 0;  // 30
  // Takes the cookie that Advise wrote. It must be called with that same value for the sink to be
  // let go.
  virtual HRESULT Unadvise(std::int32_t cookie) = 0;  // 31
  // The user's spreadsheet add-ins, and the command bars the installed ones bring.
  virtual HRESULT get_AddIns(DispatchPtr* addins) = 0;  // 32
  virtual HRESULT get_CommandBars(DispatchPtr* bars) = 0;  // 33
};

// The collection of open workbooks, reached through the application's get_Workbooks. Add and Open
// both hand back the new workbook as a DispatchPtr.
struct IWorkbooks : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A02}");
  using base = com::IDispatch;

  // The trailing underscore in template_ is needed because template is a C++ keyword.
  virtual HRESULT Add(const Variant& template_, DispatchPtr* book) = 0;  // 7
  virtual HRESULT Open(const std::string& file, DispatchPtr* book) = 0;  // 8
  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 9
  // The index is a Variant, so a caller can pass whatever value its late-bound call carries.
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* book) = 0;  // 10
};

// One open workbook. Its worksheets, charts and active sheet come back as dispatch pointers, and
// it leads back to the application through get_Application.
struct IWorkbook : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A03}");
  using base = com::IDispatch;

  virtual HRESULT get_Name(std::string* name) = 0;  // 7
  virtual HRESULT get_FullName(std::string* name) = 0;  // 8
  virtual HRESULT get_Path(std::string* path) = 0;  // 9
  virtual HRESULT get_Worksheets(const Variant& index, DispatchPtr* sheets) = 0;  // 10
  virtual HRESULT get_Charts(const Variant& index, DispatchPtr* charts) = 0;  // 11
  virtual HRESULT get_ActiveSheet(DispatchPtr* sheet) = 0;  // 12
  virtual HRESULT get_ActiveChart(DispatchPtr* chart) = 0;  // 13
  // Activate, Save and SaveAs take no result object and report only through the HRESULT.
  virtual HRESULT Activate() = 0;  // 14
  virtual HRESULT Save() = 0;  // 15
  virtual HRESULT SaveAs(const std::string& file) = 0;  // 16
  // Both arguments are Variants, so a late-bound Close passes them positionally: whether to save
  // changes first, then a file.
  virtual HRESULT Close(const Variant& save_changes, const Variant& file) = 0;  // 17
  virtual HRESULT get_Application(DispatchPtr* app) = 0;  // 18
};

// The worksheets of a workbook. Add returns the new sheet, which the header's example then renames
// through put_Name.
struct IWorksheets : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A04}");
  using base = com::IDispatch;

  // The four Variants follow the late-bound Add's argument order: before, after, count, type. The
  // header's call with no arguments depends on each one being a Variant that can be left empty.
  virtual HRESULT Add(const Variant& before, const Variant& after, const Variant& count, const Variant& type,
                      DispatchPtr* sheet) = 0;  // 7
  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 8
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* sheet) = 0;  // 9
};

// One worksheet. It reaches its cells and ranges like the application does, holds its shapes and
// embedded chart objects, and leads back to its workbook through get_Parent.
struct IWorksheet : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A05}");
  using base = com::IDispatch;

  virtual HRESULT get_Name(std::string* name) = 0;  // 7
  // The header's example sets a sheet's name right after Add. A rejected name comes back as a
  // failing HRESULT, with its description published as error information.
  virtual HRESULT put_Name(const std::string& name) = 0;  // 8
  virtual HRESULT get_Index(std::int32_t* index) = 0;  // 9
  virtual HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) = 0;  // 10
  virtual HRESULT get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) = 0;  // 11
  virtual HRESULT get_Shapes(const Variant& index, DispatchPtr* shapes) = 0;  // 12
  virtual HRESULT get_ChartObjects(const Variant& index, DispatchPtr* objects) = 0;  // 13
  virtual HRESULT Activate() = 0;  // 14
  virtual HRESULT get_Parent(DispatchPtr* book) = 0;  // 15
};

// A cell or block of cells. Value, ColumnWidth, HorizontalAlignment and NumberFormat are Variants,
// while the geometry getters return points as double.
struct IRange : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A06}");
  using base = com::IDispatch;

  virtual HRESULT get_Value(Variant* value) = 0;  // 7
  // The header's example stores 1.5 through put_Value, and the value travels as a Variant.
  virtual HRESULT put_Value(const Variant& value) = 0;  // 8
  virtual HRESULT get_Row(std::int32_t* row) = 0;  // 9
  virtual HRESULT get_Column(std::int32_t* column) = 0;  // 10
  virtual HRESULT get_Address(const Variant& row_absolute, const Variant& column_absolute,
                              const Variant& reference_style, const Variant& external, std::string* address) = 0;  // 11
  virtual HRESULT Select() = 0;  // 12
  virtual HRESULT get_ColumnWidth(Variant* width) = 0;  // 13
  // Width in characters, the unit Worksheet::set_column_width takes. It can be at most
  // kMaxColumnWidth, 255.
  virtual HRESULT put_ColumnWidth(const Variant& width) = 0;  // 14
  virtual HRESULT get_RowHeight(Variant* height) = 0;  // 15
  virtual HRESULT get_HorizontalAlignment(Variant* alignment) = 0;  // 16
  // Alignment values are the host's enumeration constants, such as -4108 for centre as the header
  // lists.
  virtual HRESULT put_HorizontalAlignment(const Variant& alignment) = 0;  // 17
  virtual HRESULT get_NumberFormat(Variant* format) = 0;  // 18
  virtual HRESULT put_NumberFormat(const Variant& format) = 0;  // 19
  virtual HRESULT get_Font(DispatchPtr* font) = 0;  // 20
  virtual HRESULT get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) = 0;  // 21
  // Points measured from the sheet's top-left corner. These are the same units AddPicture's left
  // and top take, so a picture can be placed over a cell by passing that cell's Left and Top.
  virtual HRESULT get_Left(double* points) = 0;  // 22
  virtual HRESULT get_Top(double* points) = 0;  // 23
  virtual HRESULT get_Width(double* points) = 0;  // 24
  virtual HRESULT get_Height(double* points) = 0;  // 25
  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 26
  virtual HRESULT get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) = 0;  // 27
  virtual HRESULT get_Worksheet(DispatchPtr* sheet) = 0;  // 28
  virtual HRESULT Activate() = 0;  // 29
};

// A range's font. Bold and Underline are Variants, unlike the VariantBool flags of charts and
// series.
struct IFont : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A07}");
  using base = com::IDispatch;

  virtual HRESULT get_Bold(Variant* bold) = 0;  // 7
  virtual HRESULT put_Bold(const Variant& bold) = 0;  // 8
  virtual HRESULT get_Underline(Variant* underline) = 0;  // 9
  virtual HRESULT put_Underline(const Variant& underline) = 0;  // 10
};

// A run of text chosen through the start and length given to get_Characters on a range or a chart
// title.
struct ICharacters : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A08}");
  using base = com::IDispatch;

  virtual HRESULT get_Text(std::string* text) = 0;  // 7
  virtual HRESULT put_Text(const std::string& text) = 0;  // 8
};

// The chart sheets of a workbook. Add takes the same before and after placement as worksheets, but
// has no type argument.
struct ICharts : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A09}");
  using base = com::IDispatch;

  virtual HRESULT Add(const Variant& before, const Variant& after, const Variant& count, DispatchPtr* chart) = 0;  // 7
  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 8
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* chart) = 0;  // 9
};

// A chart. Its type, axes, series, title and legend are set through the members below, and
// get_Name gives its name.
struct IChart : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0A}");
  using base = com::IDispatch;

  virtual HRESULT get_ChartType(std::int32_t* type) = 0;  // 7
  // Chart types are signed 32-bit values because the host's enumeration includes negatives, such
  // as -4169 for scatter given in the header.
  virtual HRESULT put_ChartType(std::int32_t type) = 0;  // 8
  // Takes the source range as a plain IDispatch pointer. The caller keeps its own reference.
  virtual HRESULT SetSourceData(com::IDispatch* source, const Variant& plot_by) = 0;  // 9
  virtual HRESULT get_HasTitle(VariantBool* has) = 0;  // 10
  virtual HRESULT put_HasTitle(VariantBool has) = 0;  // 11
  virtual HRESULT get_ChartTitle(DispatchPtr* title) = 0;  // 12
  virtual HRESULT get_HasLegend(VariantBool* has) = 0;  // 13
  virtual HRESULT put_HasLegend(VariantBool has) = 0;  // 14
  // Type and group pick one axis, which comes back as a dispatch pointer to an IAxis.
  virtual HRESULT Axes(const Variant& type, const Variant& group, DispatchPtr* axis) = 0;  // 15
  virtual HRESULT SeriesCollection(const Variant& index, DispatchPtr* series) = 0;  // 16
  virtual HRESULT ApplyDataLabels(const Variant& type, const Variant& legend_key, const Variant& auto_text,
                                  const Variant& has_leader_lines) = 0;  // 17
  virtual HRESULT Location(std::int32_t where, const Variant& name, DispatchPtr* chart) = 0;  // 18
  virtual HRESULT get_Name(std::string* name) = 0;  // 19
};

struct IChartTitle : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0B}");
  using base = com::IDispatch;

  virtual HRESULT get_Text(std::string* text) = 0;  // 7
  virtual HRESULT put_Text(const std::string& text) = 0;  // 8
  virtual HRESULT get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) = 0;  // 9
};

// An axis of a chart. Each scale bound has a value and a separate IsAuto flag, so they are set as
// two members.
struct IAxis : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0C}");
  using base = com::IDispatch;

  virtual HRESULT get_HasTitle(VariantBool* has) = 0;  // 7
  virtual HRESULT put_HasTitle(VariantBool has) = 0;  // 8
  virtual HRESULT get_AxisTitle(DispatchPtr* title) = 0;  // 9
  // Scales are double and are written with put_MinimumScale and put_MaximumScale.
  virtual HRESULT get_MinimumScale(double* value) = 0;  // 10
  virtual HRESULT put_MinimumScale(double value) = 0;  // 11
  virtual HRESULT get_MaximumScale(double* value) = 0;  // 12
  virtual HRESULT put_MaximumScale(double value) = 0;  // 13
  virtual HRESULT get_MinimumScaleIsAuto(VariantBool* is_auto) = 0;  // 14
  virtual HRESULT put_MinimumScaleIsAuto(VariantBool is_auto) = 0;  // 15
  virtual HRESULT get_MaximumScaleIsAuto(VariantBool* is_auto) = 0;  // 16
  virtual HRESULT put_MaximumScaleIsAuto(VariantBool is_auto) = 0;  // 17
  virtual HRESULT get_TickLabelPosition(std::int32_t* position) = 0;  // 18
  virtual HRESULT put_TickLabelPosition(std::int32_t position) = 0;  // 19
  virtual HRESULT get_MajorTickMark(std::int32_t* mark) = 0;  // 20
  virtual HRESULT put_MajorTickMark(std::int32_t mark) = 0;  // 21
  virtual HRESULT get_MinorTickMark(std::int32_t* mark) = 0;  // 22
  virtual HRESULT put_MinorTickMark(std::int32_t mark) = 0;  // 23
};

struct ISeriesCollection : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0D}");
  using base = com::IDispatch;

  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 7
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* series) = 0;  // 8
};

// A series of a chart. Marker style and the two colour indices are the host's enumeration values,
// and the line around the series is reached through get_Border.
struct ISeries : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0E}");
  using base = com::IDispatch;

  virtual HRESULT get_Border(DispatchPtr* border) = 0;  // 7
  virtual HRESULT get_MarkerStyle(std::int32_t* style) = 0;  // 8
  virtual HRESULT put_MarkerStyle(std::int32_t style) = 0;  // 9
  virtual HRESULT get_MarkerSize(std::int32_t* size) = 0;  // 10
  virtual HRESULT put_MarkerSize(std::int32_t size) = 0;  // 11
  virtual HRESULT get_MarkerForegroundColorIndex(std::int32_t* index) = 0;  // 12
  virtual HRESULT put_MarkerForegroundColorIndex(std::int32_t index) = 0;  // 13
  virtual HRESULT get_MarkerBackgroundColorIndex(std::int32_t* index) = 0;  // 14
  virtual HRESULT put_MarkerBackgroundColorIndex(std::int32_t index) = 0;  // 15
  virtual HRESULT get_Smooth(VariantBool* smooth) = 0;  // 16
  virtual HRESULT put_Smooth(VariantBool smooth) = 0;  // 17
  virtual HRESULT get_Shadow(VariantBool* shadow) = 0;  // 18
  virtual HRESULT put_Shadow(VariantBool shadow) = 0;  // 19
};

// The line of a series. Weight and LineStyle are 32-bit enumeration values of the host.
struct IBorder : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A0F}");
  using base = com::IDispatch;

  virtual HRESULT get_Weight(std::int32_t* weight) = 0;  // 7
  virtual HRESULT put_Weight(std::int32_t weight) = 0;  // 8
  virtual HRESULT get_LineStyle(std::int32_t* style) = 0;  // 9
  virtual HRESULT put_LineStyle(std::int32_t style) = 0;  // 10
};

struct IShapes : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A10}");
  using base = com::IDispatch;

  // link_to_file and save_with_document are Variants. The four following doubles are in points, in
  // the order left, top, width, height.
  virtual HRESULT AddPicture(const std::string& file, const Variant& link_to_file, const Variant& save_with_document,
                             double left, double top, double width, double height, DispatchPtr* shape) = 0;  // 7
  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 8
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* shape) = 0;  // 9
};

// A shape on a sheet. Its position and size are in points and can be set outright or moved with
// IncrementLeft and IncrementTop.
struct IShape : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A11}");
  using base = com::IDispatch;

  virtual HRESULT get_Name(std::string* name) = 0;  // 7
  virtual HRESULT get_Left(double* points) = 0;  // 8
  virtual HRESULT put_Left(double points) = 0;  // 9
  virtual HRESULT get_Top(double* points) = 0;  // 10
  virtual HRESULT put_Top(double points) = 0;  // 11
  virtual HRESULT get_Width(double* points) = 0;  // 12
  virtual HRESULT put_Width(double points) = 0;  // 13
  virtual HRESULT get_Height(double* points) = 0;  // 14
  virtual HRESULT put_Height(double points) = 0;  // 15
  virtual HRESULT IncrementLeft(double points) = 0;  // 16
  virtual HRESULT IncrementTop(double points) = 0;  // 17
};

struct IChartObjects : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A12}");
  using base = com::IDispatch;

  virtual HRESULT get_Count(std::int32_t* count) = 0;  // 7
  virtual HRESULT get_Item(const Variant& index, DispatchPtr* object) = 0;  // 8
};

// An embedded chart on a worksheet. get_Chart returns the chart itself, and Activate works on the
// embedding object.
struct IChartObject : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2A13}");
  using base = com::IDispatch;

  virtual HRESULT get_Name(std::string* name) = 0;  // 7
  virtual HRESULT Activate() = 0;  // 8
  virtual HRESULT get_Chart(DispatchPtr* chart) = 0;  // 9
};

// Creates the application, with no workbook open, and the add-ins of the user's list.
Ptr<IApplication> create_application();
// The same with a list of add-ins of the caller's.
Ptr<IApplication> create_application(Ptr<AddIns> addins);

}  // namespace office::spreadsheet
