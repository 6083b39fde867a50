// The dispatch tables of the spreadsheet model: member names and identifiers as the office
// side calls them. Default members (Item, Value) answer DISPID_VALUE.
#pragma once

#include "com/dispatch.h"
#include "office/spreadsheet.h"

namespace office::spreadsheet {

// Application members under ids 1 to 21. Entries given only a getter, such as ActiveWorkbook or
// ActiveCell, have no put side. Paired ones such as ScreenUpdating, StatusBar and Visible can be
// both read and assigned. InchesToPoints, Advise and Unadvise are entered as methods, not
// properties.
inline constexpr auto kApplicationTable = com::dispatch_table<IApplication>(
    com::property<&IApplication::get_ActiveWorkbook>("ActiveWorkbook", 1),
    com::property<&IApplication::get_Workbooks>("Workbooks", 2),
    com::property<&IApplication::get_Worksheets>("Worksheets", 3),
    com::property<&IApplication::get_ActiveSheet>("ActiveSheet", 4),
    com::property<&IApplication::get_ActiveCell>("ActiveCell", 5),
    com::property<&IApplication::get_ActiveChart>("ActiveChart", 6),
    com::property<&IApplication::get_Range>("Range", 7), com::property<&IApplication::get_Cells>("Cells", 8),
    com::property<&IApplication::get_Charts>("Charts", 9),
    com::property<&IApplication::get_ScreenUpdating, &IApplication::put_ScreenUpdating>("ScreenUpdating", 10),
    com::property<&IApplication::get_Cursor, &IApplication::put_Cursor>("Cursor", 11),
    com::property<&IApplication::get_StatusBar, &IApplication::put_StatusBar>("StatusBar", 12),
    com::property<&IApplication::get_DisplayStatusBar, &IApplication::put_DisplayStatusBar>("DisplayStatusBar", 13),
    com::method<&IApplication::InchesToPoints>("InchesToPoints", 14),
    com::property<&IApplication::get_Visible, &IApplication::put_Visible>("Visible", 15),
    com::property<&IApplication::get_WindowState, &IApplication::put_WindowState>("WindowState", 16),
    com::property<&IApplication::get_Application>("Application", 17), com::method<&IApplication::Advise>("Advise", 18),
    com::method<&IApplication::Unadvise>("Unadvise", 19), com::property<&IApplication::get_AddIns>("AddIns", 20),
    com::property<&IApplication::get_CommandBars>("CommandBars", 21));

// Workbooks: Add and Open are methods, and Count has only a getter.
inline constexpr auto kWorkbooksTable = com::dispatch_table<IWorkbooks>(
    com::method<&IWorkbooks::Add>("Add", 1), com::method<&IWorkbooks::Open>("Open", 2),
    com::property<&IWorkbooks::get_Count>("Count", 3), com::property<&IWorkbooks::get_Item>("Item", com::DISPID_VALUE));

// Worksheets and Sheets both reach get_Worksheets, under ids 4 and 5, so Sheets returns the same
// collection of worksheets and holds no chart sheets; those are reached through Charts. Name,
// FullName and Path have getters only, and SaveAs is what gives a workbook a new name.
inline constexpr auto kWorkbookTable = com::dispatch_table<IWorkbook>(
    com::property<&IWorkbook::get_Name>("Name", 1), com::property<&IWorkbook::get_FullName>("FullName", 2),
    com::property<&IWorkbook::get_Path>("Path", 3), com::property<&IWorkbook::get_Worksheets>("Worksheets", 4),
    com::property<&IWorkbook::get_Worksheets>("Sheets", 5), com::property<&IWorkbook::get_Charts>("Charts", 6),
    com::property<&IWorkbook::get_ActiveSheet>("ActiveSheet", 7),
    com::property<&IWorkbook::get_ActiveChart>("ActiveChart", 8), com::method<&IWorkbook::Activate>("Activate", 9),
    com::method<&IWorkbook::Save>("Save", 10), com::method<&IWorkbook::SaveAs>("SaveAs", 11),
    com::method<&IWorkbook::Close>("Close", 12), com::property<&IWorkbook::get_Application>("Application", 13));

// Worksheets collection: Add, a read-only Count, and Item as the default.
inline constexpr auto kWorksheetsTable = com::dispatch_table<IWorksheets>(
    com::method<&IWorksheets::Add>("Add", 1), com::property<&IWorksheets::get_Count>("Count", 2),
    com::property<&IWorksheets::get_Item>("Item", com::DISPID_VALUE));

// Activate and Select both dispatch to Activate, under ids 7 and 8, so selecting a worksheet
// activates it. Name is the one member with a setter, and it renames through the workbook.
inline constexpr auto kWorksheetTable = com::dispatch_table<IWorksheet>(
    com::property<&IWorksheet::get_Name, &IWorksheet::put_Name>("Name", 1),
    com::property<&IWorksheet::get_Index>("Index", 2), com::property<&IWorksheet::get_Cells>("Cells", 3),
    com::property<&IWorksheet::get_Range>("Range", 4), com::property<&IWorksheet::get_Shapes>("Shapes", 5),
    com::property<&IWorksheet::get_ChartObjects>("ChartObjects", 6), com::method<&IWorksheet::Activate>("Activate", 7),
    com::method<&IWorksheet::Activate>("Select", 8), com::property<&IWorksheet::get_Parent>("Parent", 9));

// Value is the Range default member, so reading or assigning a Range itself reaches get_Value or
// put_Value. ColumnWidth can be set while RowHeight has only a getter. Left, Top, Width and Height
// are read-only here, unlike on Shape.
inline constexpr auto kRangeTable = com::dispatch_table<IRange>(
    com::property<&IRange::get_Value, &IRange::put_Value>("Value", com::DISPID_VALUE),
    com::property<&IRange::get_Row>("Row", 1), com::property<&IRange::get_Column>("Column", 2),
    com::property<&IRange::get_Address>("Address", 3), com::method<&IRange::Select>("Select", 4),
    com::property<&IRange::get_ColumnWidth, &IRange::put_ColumnWidth>("ColumnWidth", 5),
    com::property<&IRange::get_RowHeight>("RowHeight", 6),
    com::property<&IRange::get_HorizontalAlignment, &IRange::put_HorizontalAlignment>("HorizontalAlignment", 7),
    com::property<&IRange::get_NumberFormat, &IRange::put_NumberFormat>("NumberFormat", 8),
    com::property<&IRange::get_Font>("Font", 9), com::property<&IRange::get_Characters>("Characters", 10),
    com::property<&IRange::get_Left>("Left", 11), com::property<&IRange::get_Top>("Top", 12),
    com::property<&IRange::get_Width>("Width", 13), com::property<&IRange::get_Height>("Height", 14),
    com::property<&IRange::get_Count>("Count", 15), com::property<&IRange::get_Cells>("Cells", 16),
    com::property<&IRange::get_Worksheet>("Worksheet", 17), com::method<&IRange::Activate>("Activate", 18));

// Font has only Bold and Underline, and both have a getter and a setter.
inline constexpr auto kFontTable = com::dispatch_table<IFont>(
    com::property<&IFont::get_Bold, &IFont::put_Bold>("Bold", 1),
    com::property<&IFont::get_Underline, &IFont::put_Underline>("Underline", 2));

// Characters has only Text, which can be read and set.
inline constexpr auto kCharactersTable = com::dispatch_table<ICharacters>(
    com::property<&ICharacters::get_Text, &ICharacters::put_Text>("Text", 1));

// Charts collection of chart sheets: Add, a read-only Count, and Item as the default.
inline constexpr auto kChartsTable = com::dispatch_table<ICharts>(
    com::method<&ICharts::Add>("Add", 1), com::property<&ICharts::get_Count>("Count", 2),
    com::property<&ICharts::get_Item>("Item", com::DISPID_VALUE));

// Axes and SeriesCollection are entered as methods, so they take their index as an argument.
// ChartType, HasTitle and HasLegend can be set, and Name has only a getter.
inline constexpr auto kChartTable = com::dispatch_table<IChart>(
    com::property<&IChart::get_ChartType, &IChart::put_ChartType>("ChartType", 1),
    com::method<&IChart::SetSourceData>("SetSourceData", 2),
    com::property<&IChart::get_HasTitle, &IChart::put_HasTitle>("HasTitle", 3),
    com::property<&IChart::get_ChartTitle>("ChartTitle", 4),
    com::property<&IChart::get_HasLegend, &IChart::put_HasLegend>("HasLegend", 5),
    com::method<&IChart::Axes>("Axes", 6), com::method<&IChart::SeriesCollection>("SeriesCollection", 7),
    com::method<&IChart::ApplyDataLabels>("ApplyDataLabels", 8), com::method<&IChart::Location>("Location", 9),
    com::property<&IChart::get_Name>("Name", 10));

// A chart title's Text can be read and set, and Characters has only a getter.
inline constexpr auto kChartTitleTable = com::dispatch_table<IChartTitle>(
    com::property<&IChartTitle::get_Text, &IChartTitle::put_Text>("Text", 1),
    com::property<&IChartTitle::get_Characters>("Characters", 2));

// The scale limits and their auto flags come as two pairs under ids 3 to 6, each with a getter and
// a setter, like the tick members after them.
inline constexpr auto kAxisTable = com::dispatch_table<IAxis>(
    com::property<&IAxis::get_HasTitle, &IAxis::put_HasTitle>("HasTitle", 1),
    com::property<&IAxis::get_AxisTitle>("AxisTitle", 2),
    com::property<&IAxis::get_MinimumScale, &IAxis::put_MinimumScale>("MinimumScale", 3),
    com::property<&IAxis::get_MaximumScale, &IAxis::put_MaximumScale>("MaximumScale", 4),
    com::property<&IAxis::get_MinimumScaleIsAuto, &IAxis::put_MinimumScaleIsAuto>("MinimumScaleIsAuto", 5),
    com::property<&IAxis::get_MaximumScaleIsAuto, &IAxis::put_MaximumScaleIsAuto>("MaximumScaleIsAuto", 6),
    com::property<&IAxis::get_TickLabelPosition, &IAxis::put_TickLabelPosition>("TickLabelPosition", 7),
    com::property<&IAxis::get_MajorTickMark, &IAxis::put_MajorTickMark>("MajorTickMark", 8),
    com::property<&IAxis::get_MinorTickMark, &IAxis::put_MinorTickMark>("MinorTickMark", 9));

// A series collection has a read-only Count and Item as its default.
inline constexpr auto kSeriesCollectionTable = com::dispatch_table<ISeriesCollection>(
    com::property<&ISeriesCollection::get_Count>("Count", 1),
    com::property<&ISeriesCollection::get_Item>("Item", com::DISPID_VALUE));

// A series has a read-only Border, and every other member can be both read and set.
inline constexpr auto kSeriesTable = com::dispatch_table<ISeries>(
    com::property<&ISeries::get_Border>("Border", 1),
    com::property<&ISeries::get_MarkerStyle, &ISeries::put_MarkerStyle>("MarkerStyle", 2),
    com::property<&ISeries::get_MarkerSize, &ISeries::put_MarkerSize>("MarkerSize", 3),
    com::property<&ISeries::get_MarkerForegroundColorIndex, &ISeries::put_MarkerForegroundColorIndex>(
        "MarkerForegroundColorIndex", 4),
    com::property<&ISeries::get_MarkerBackgroundColorIndex, &ISeries::put_MarkerBackgroundColorIndex>(
        "MarkerBackgroundColorIndex", 5),
    com::property<&ISeries::get_Smooth, &ISeries::put_Smooth>("Smooth", 6),
    com::property<&ISeries::get_Shadow, &ISeries::put_Shadow>("Shadow", 7));

// A border has Weight and LineStyle, each with a getter and a setter.
inline constexpr auto kBorderTable = com::dispatch_table<IBorder>(
    com::property<&IBorder::get_Weight, &IBorder::put_Weight>("Weight", 1),
    com::property<&IBorder::get_LineStyle, &IBorder::put_LineStyle>("LineStyle", 2));

// Item is the default, so Shapes(1) and Shapes(name) both reach get_Item; AddPicture is the only
// method.
inline constexpr auto kShapesTable = com::dispatch_table<IShapes>(
    com::method<&IShapes::AddPicture>("AddPicture", 1), com::property<&IShapes::get_Count>("Count", 2),
    com::property<&IShapes::get_Item>("Item", com::DISPID_VALUE));

// Left, Top, Width and Height can be read and set, while IncrementLeft and IncrementTop move a
// shape by a delta.
inline constexpr auto kShapeTable = com::dispatch_table<IShape>(
    com::property<&IShape::get_Name>("Name", 1), com::property<&IShape::get_Left, &IShape::put_Left>("Left", 2),
    com::property<&IShape::get_Top, &IShape::put_Top>("Top", 3),
    com::property<&IShape::get_Width, &IShape::put_Width>("Width", 4),
    com::property<&IShape::get_Height, &IShape::put_Height>("Height", 5),
    com::method<&IShape::IncrementLeft>("IncrementLeft", 6), com::method<&IShape::IncrementTop>("IncrementTop", 7));

// Embedded charts of a worksheet: a read-only Count and Item as the default.
inline constexpr auto kChartObjectsTable = com::dispatch_table<IChartObjects>(
    com::property<&IChartObjects::get_Count>("Count", 1),
    com::property<&IChartObjects::get_Item>("Item", com::DISPID_VALUE));

// A chart object has a read-only Name, an Activate method, and Chart to reach the chart itself.
inline constexpr auto kChartObjectTable = com::dispatch_table<IChartObject>(
    com::property<&IChartObject::get_Name>("Name", 1), com::method<&IChartObject::Activate>("Activate", 2),
    com::property<&IChartObject::get_Chart>("Chart", 3));

}  // namespace office::spreadsheet
