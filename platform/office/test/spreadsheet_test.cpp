// The spreadsheet application driven late bound, as the office side drives its host: a
// transfer's sheet with values, formats, a chart and a picture, read back by openpyxl and
// rendered by LibreOffice; foreign workbooks keep every part; bad calls fail clearly.
#include "office/spreadsheet.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "office/control_container.h"
#include "office/testing/transfer_sheet.h"
#include "office_fixture.h"

namespace office::spreadsheet {
namespace {

using testing::last_error;

// Late-bound calls that must succeed; a failure shows the description.
Variant get(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  // Both flags are passed so one helper reaches methods and property gets alike; on failure the
  // test is marked failed and an empty Variant comes back.
  auto r = com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  EXPECT_TRUE(r) << name << ": " << last_error();
  return r ? *r : Variant();
}
// Like get, but the result must be an object; a failure of the call or of the conversion yields an
// empty DispatchPtr.
DispatchPtr object(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  auto r = com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  EXPECT_TRUE(r) << name << ": " << last_error();
  auto d = r ? r->to_dispatch() : com::Result<DispatchPtr>::fail(com::E_FAIL);
  return d ? *d : DispatchPtr();
}
// index carries the arguments of an indexed property and stays empty for a plain one.
void put(const DispatchPtr& o, std::string_view name, Variant value, std::vector<Variant> index = {}) {
  EXPECT_EQ(com::put_property(o.get(), name, std::move(value), std::move(index)), com::S_OK)
      << name << ": " << last_error();
}
// The failure of a call and the description it published.
std::pair<com::HRESULT, std::string> failure(const DispatchPtr& o, std::string_view name, std::vector<Variant> args,
                                             std::optional<Variant> value = std::nullopt) {
  // With a value the member is put as a property, with args as its index; without one it is
  // invoked. last_error is read right away because it takes the description, and any later call
  // could publish another.
  com::HRESULT hr =
      value ? com::put_property(o.get(), name, std::move(*value), std::move(args))
            : com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args)).hr();
  return {hr, last_error()};
}

// Views a typed pointer as its IDispatch so the late-bound helpers can call it; the cast compiles
// only if T derives from com::IDispatch.
template <class T>
DispatchPtr as_object(const Ptr<T>& p) {
  return DispatchPtr(static_cast<com::IDispatch*>(p.get()));
}

class spreadsheet_test : public testing::ScratchFolder {
 protected:
  // Each test gets a new application with its add-in folder inside the scratch folder, and a
  // picture written by the reader's "picture" command for transfers to place.
  void SetUp() override {
    ScratchFolder::SetUp();
    app_ = as_object(create_application(com::make<AddIns>(HostKind::spreadsheet, file("addins"))));
    auto [status, output] = testing::run_reader("picture", file("screen.png"));
    ASSERT_EQ(status, 0) << output;
  }

  // One transfer as the office side makes it in oscilloscope mode, from the start cell B3,
  // with a picture below the chart.
  void transfer(const std::string& name) {
    // Only the name and the picture are set; every other field keeps what TransferSheet holds by
    // default, which expect_transfer relies on.
    testing::TransferSheet sheet;
    sheet.name = name;
    sheet.picture = file("screen.png");
    // Works through the application, so each test adds or opens a workbook before calling it.
    ASSERT_EQ(testing::write_transfer_sheet(app_.get(), sheet), com::S_OK) << last_error();
  }

  static nlohmann::json dump(const std::filesystem::path& path) {
    auto [status, output] = testing::run_reader("dump", path);
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? nlohmann::json::parse(output) : nlohmann::json::object();
  }

  // What openpyxl reads of a transfer's sheet made by transfer().
  static void expect_transfer(const nlohmann::json& sheet, const std::string& name) {
    const auto& cells = sheet.at("cells");
    // The headers stand in the start cell's row 3; 100 samples fill rows 4 to 103, so B4 is sample
    // 1 and C103 is sample 100.
    EXPECT_EQ(cells.at("B3").at("value"), "Time");
    EXPECT_EQ(cells.at("C3").at("value"), "Chan 1");
    EXPECT_DOUBLE_EQ(cells.at("B4").at("value").get<double>(), testing::transfer_time(1));
    EXPECT_DOUBLE_EQ(cells.at("C103").at("value").get<double>(), testing::transfer_value(100));
    EXPECT_EQ(cells.at("C50").at("number_format"), "0.00E+00");
    EXPECT_EQ(cells.at("C50").at("horizontal"), "center");
    EXPECT_EQ(cells.at("D3").at("value"), "Amplitude");
    EXPECT_EQ(cells.at("D3").at("bold"), true);
    EXPECT_EQ(cells.at("D3").at("underline"), "single");
    EXPECT_EQ(cells.at("D5").at("value"), "Item 1 (V)");
    EXPECT_EQ(cells.at("D5").at("number_format"), "General");
    EXPECT_DOUBLE_EQ(cells.at("D6").at("value").get<double>(), 0.001);
    EXPECT_EQ(cells.at("D6").at("number_format"), "0.00E+00");
    // 8.43 characters doubled and 3.5 times, stored with the cell padding.
    EXPECT_DOUBLE_EQ(sheet.at("widths").at("B").get<double>(), 17.57421875);
    // B: 8.43 * 2 = 16.86 characters, (16.86 * 7 + 5) / 7 * 256 = 4499.0, and 4499 / 256 =
    // 17.57421875. D: 8.43 * 3.5 = 29.505 characters give 7736.1, truncated to 7736, and 7736 /
    // 256 = 30.21875.
    EXPECT_DOUBLE_EQ(sheet.at("widths").at("D").get<double>(), 30.21875);

    ASSERT_EQ(sheet.at("charts").size(), 1u);
    const auto& chart = sheet.at("charts")[0];
    EXPECT_EQ(chart.at("type"), "scatterChart");
    EXPECT_EQ(chart.at("title"), "Ormelin ZDX (47310)");
    EXPECT_EQ(chart.at("legend"), false);
    EXPECT_EQ(chart.at("x_axis").at("title"), "Time (Sec)");
    EXPECT_DOUBLE_EQ(chart.at("x_axis").at("min").get<double>(), 1e-11);
    EXPECT_DOUBLE_EQ(chart.at("x_axis").at("max").get<double>(), 1e-9);
    EXPECT_EQ(chart.at("x_axis").at("major_tick"), "in");
    EXPECT_TRUE(chart.at("x_axis").at("minor_tick").is_null());  // openpyxl reads "none" as None
    EXPECT_EQ(chart.at("x_axis").at("labels"), "low");
    EXPECT_EQ(chart.at("y_axis").at("title"), "Voltage (V)");
    ASSERT_EQ(chart.at("series").size(), 1u);
    const auto& series = chart.at("series")[0];
    // Formula references must quote sheet names that contain spaces, hence the apostrophes; rows 4
    // to 103 hold the 100 samples.
    EXPECT_EQ(series.at("x"), "'" + name + "'!$B$4:$B$103");
    EXPECT_EQ(series.at("y"), "'" + name + "'!$C$4:$C$103");
    EXPECT_EQ(series.at("line"), "none");
    EXPECT_EQ(series.at("marker"), "circle");
    EXPECT_EQ(series.at("marker_size"), 2);
    EXPECT_EQ(series.at("marker_fill"), "FFFF00");  // colour index 27
    EXPECT_EQ(series.at("marker_line"), "FFFF00");
    EXPECT_EQ(series.at("smooth"), false);
    // Placed at 500 points: past A (48), B and C (92.25 each), D (159), E and F (48 each), into G.
    EXPECT_EQ(chart.at("anchor").at("from").at("col"), 6);
    // A point is 12700 EMU, so the 12.5 points left over after 487.5 become the offset into G.
    EXPECT_EQ(chart.at("anchor").at("from").at("colOff"), (500 - 487.5) * 12700);

    ASSERT_EQ(sheet.at("images").size(), 1u);
    const auto& picture = sheet.at("images")[0].at("anchor");
    // Anchor indices start at 0, so column 5 and row 22 are that cell, and the picture sits at its
    // corner with no offset.
    EXPECT_EQ(picture.at("from").at("col"), 5);  // F23
    EXPECT_EQ(picture.at("from").at("row"), 22);
    EXPECT_EQ(picture.at("from").at("colOff"), 0);
    EXPECT_EQ(picture.at("from").at("rowOff"), 0);
  }

  DispatchPtr app_;
};

TEST_F(spreadsheet_test, a_transfer_sheet_reads_back_in_openpyxl_with_its_chart_and_picture) {
  DispatchPtr books = object(app_, "Workbooks");
  DispatchPtr book = object(books, "Add");
  // A new workbook is named Book1 until SaveAs gives it the name of its file.
  EXPECT_EQ(get(book, "Name"), Variant("Book1"));
  transfer("Sep 30, 2002 23h 5m 9s");
  DispatchPtr sheet = object(app_, "ActiveSheet");
  EXPECT_EQ(get(object(app_, "ActiveSheet"), "Name"), Variant("Sep 30, 2002 23h 5m 9s"));
  // The transfer leaves its start cell, B3, as the active cell.
  EXPECT_EQ(get(object(app_, "ActiveCell"), "Address"), Variant("$B$3"));
  // Shapes takes a shape name as its index; the chart stands at the 500 points traced in
  // expect_transfer.
  EXPECT_EQ(get(object(sheet, "Shapes", {"Chart 1"}), "Left"), Variant(500.0));
  ASSERT_TRUE(com::call_method(book.get(), "SaveAs", {file("run.xlsx").string()})) << last_error();
  EXPECT_EQ(get(book, "Name"), Variant("run.xlsx"));

  auto json = dump(file("run.xlsx"));
  // The transfer sheet is placed before the new workbook's Sheet1 and is the active one.
  ASSERT_EQ(json.at("sheets").size(), 2u);
  EXPECT_EQ(json.at("active"), "Sep 30, 2002 23h 5m 9s");
  expect_transfer(json.at("sheets")[0], "Sep 30, 2002 23h 5m 9s");
  EXPECT_EQ(json.at("sheets")[1].at("name"), "Sheet1");
  // What openpyxl reads as None: no minor tick marks, no legend.
  const std::string chart = testing::read_zip(file("run.xlsx")).at("xl/charts/chart1.xml");
  EXPECT_NE(chart.find(R"(<c:minorTickMark val="none"/>)"), std::string::npos);
  // Neither a legend nor data labels are written at all.
  EXPECT_EQ(chart.find("<c:legend>"), std::string::npos);
  EXPECT_EQ(chart.find("<c:dLbls>"), std::string::npos);
}

TEST_F(spreadsheet_test, cells_lie_where_a_new_sheet_puts_them_in_points) {
  ASSERT_TRUE(com::call_method(object(app_, "Workbooks").get(), "Add"));
  DispatchPtr sheet = object(app_, "ActiveSheet");
  struct Case {
    const char* cells;
    double left, top, width, height;
  };
  // On a new sheet each cell is 48 points wide and 15 high: B3 starts one column and two rows in,
  // and D2:E5 spans 2 columns of 48 and 4 rows of 15.
  for (const Case& c : {Case{"A1", 0, 0, 48, 15}, Case{"B3", 48, 30, 48, 15}, Case{"D2:E5", 144, 15, 96, 60}}) {
    DispatchPtr range = object(sheet, "Range", {c.cells});
    EXPECT_EQ(get(range, "Left"), Variant(c.left)) << c.cells;
    EXPECT_EQ(get(range, "Top"), Variant(c.top)) << c.cells;
    EXPECT_EQ(get(range, "Width"), Variant(c.width)) << c.cells;
    EXPECT_EQ(get(range, "Height"), Variant(c.height)) << c.cells;
  }
  EXPECT_EQ(get(object(sheet, "Range", {"B1"}), "ColumnWidth"), Variant(8.43));
  // 20 characters at 7 pixels plus 5 of padding make 145 pixels, which at 0.75 points each are
  // 108.75 points.
  put(object(sheet, "Range", {"B1"}), "ColumnWidth", 20.0);  // 145 pixels
  EXPECT_EQ(get(object(sheet, "Range", {"C1"}), "Left"), Variant(48 + 145 * 0.75));
  // Two columns of different widths have no single width, so the answer is null.
  EXPECT_EQ(get(object(sheet, "Range", {"B1:C1"}), "ColumnWidth"), Variant::null());
  // An inch is 72 points: 2.5 * 72 = 180.
  EXPECT_EQ(get(app_, "InchesToPoints", {2.5}), Variant(180.0));
}

TEST_F(spreadsheet_test, ranges_take_and_give_two_dimensional_arrays) {
  ASSERT_TRUE(com::call_method(object(app_, "Workbooks").get(), "Add"));
  DispatchPtr sheet = object(app_, "ActiveSheet");
  // Two rows by three columns, both bounds starting at 1; element (i, j) holds i * 10 + j, except
  // column 2, which holds text.
  auto array = com::SafeArray::create(com::VarType::Variant, {{1, 2}, {1, 3}}).value();
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) ASSERT_EQ(array.put({i, j}, j == 2 ? Variant("t") : Variant(i * 10.0 + j)), com::S_OK);
  // The lower-case address is accepted, and B2:D3 matches the 2 by 3 array.
  put(object(sheet, "Range", {"b2:D3"}), "Value", Variant(array));
  // Cells takes the row, then the column, here given by its letter: row 3, column D is element (2,
  // 3), which is 23.
  EXPECT_EQ(get(object(sheet, "Cells", {3, "D"}), "Value"), Variant(23.0));
  // Cells on a range counts from its top-left cell: row 2, column 3 counted from B2 is D3.
  EXPECT_EQ(get(object(object(sheet, "Range", {"B2"}), "Cells", {2, 3}), "Address"), Variant("$D$3"));
  // Two corners name the same range as "B2:D3", and Value gives back an array with the bounds it
  // was given.
  Variant back = get(object(sheet, "Range", {"B2", "D3"}), "Value");
  ASSERT_TRUE(back.is_array());
  EXPECT_EQ(back.array_if()->bounds(), (std::vector<com::ArrayBound>{{1, 2}, {1, 3}}));
  EXPECT_EQ(back.array_if()->get({2, 2}).value(), Variant("t"));
  EXPECT_EQ(back.array_if()->get({1, 3}).value(), Variant(13.0));
  // A bad element changes nothing.
  ASSERT_EQ(array.put({2, 3}, Variant(true)), com::S_OK);
  EXPECT_EQ(failure(object(sheet, "Range", {"B2:D3"}), "Value", {}, Variant(array)).first, com::E_INVALIDARG);
  EXPECT_EQ(get(object(sheet, "Range", {"D3"}), "Value"), Variant(23.0));
  // The first argument leaves rows relative and the second makes columns absolute.
  EXPECT_EQ(get(object(sheet, "Range", {"B2:D3"}), "Address", {false, true}), Variant("$B2:$D3"));
  EXPECT_EQ(get(object(sheet, "Range", {"B2"}), "Characters").is_empty(), false);
}

TEST_F(spreadsheet_test, bad_calls_fail_with_a_clear_description_and_change_nothing) {
  ASSERT_TRUE(com::call_method(object(app_, "Workbooks").get(), "Add"));
  // By the time the cases run, a second sheet and a chart have been added, and sheet is no longer
  // the active sheet, which the Select case relies on.
  DispatchPtr book = object(app_, "ActiveWorkbook");
  DispatchPtr sheet = object(app_, "ActiveSheet");
  DispatchPtr other = object(object(book, "Worksheets"), "Add");
  DispatchPtr chart = object(object(app_, "Charts"), "Add");
  DispatchPtr cell = object(sheet, "Range", {"A1"});
  struct Case {
    const char* what;
    DispatchPtr target;
    const char* member;
    std::vector<Variant> args;
    std::optional<Variant> put;
    const char* message;
  };
  // Each case must fail and publish a message containing its text. "SHEET1" must clash with
  // "Sheet1" whatever the case, 32 characters are one more than the 31 allowed, and the chart made
  // by Charts.Add, not placed on any sheet, must block SaveAs.
  const std::vector<Case> cases{
      {"address", app_, "Range", {"B0"}, {}, "is not a cell address"},
      {"address range", app_, "Range", {"A1:ZZZZ3"}, {}, "is not a cell address"},
      {"cells", sheet, "Cells", {0, 1}, {}, "outside the sheet"},
      {"duplicate name", other, "Name", {}, Variant("SHEET1"), "has a sheet \"Sheet1\" already"},
      {"long name", other, "Name", {}, Variant(std::string(32, 'x')), "1 to 31 characters"},
      {"forbidden name", other, "Name", {}, Variant("a/b"), "none of"},
      {"select on an inactive sheet", cell, "Select", {}, {}, "only while it is the active sheet"},
      {"alignment", cell, "HorizontalAlignment", {}, Variant(7), "a horizontal alignment is"},
      {"boolean value", cell, "Value", {}, Variant(true), "takes a text or a number"},
      {"chart type", chart, "ChartType", {}, Variant(51), "chart type of the scatter family"},
      {"axis", chart, "Axes", {3}, {}, "1 (category, x) and 2 (value, y)"},
      {"series", chart, "SeriesCollection", {1}, {}, "has 0 series"},
      {"location", chart, "Location", {2, "Nowhere"}, {}, "there is no worksheet \"Nowhere\""},
      {"not a picture",
       object(other, "Shapes"),
       "AddPicture",
       {"/etc/hostname", 0, 1, 0.0, 0.0, 10.0, 10.0},
       {},
       "is no picture"},
      {"linked picture",
       object(other, "Shapes"),
       "AddPicture",
       {"/x.png", 1, 1, 0.0, 0.0, 10.0, 10.0},
       {},
       "not linked"},
      {"no such shape", other, "Shapes", {"Chart 9"}, {}, "has no shape \"Chart 9\""},
      {"cursor", app_, "Cursor", {}, Variant(77), "is no cursor"},
      {"unsaved workbook", book, "Save", {}, {}, "has no file yet"},
      {"chart not placed", book, "SaveAs", {file("x.xlsx").string()}, {}, "stands on its own"},
  };
  for (const Case& c : cases) {
    auto [hr, message] = failure(c.target, c.member, c.args, c.put);
    EXPECT_TRUE(com::failed(hr)) << c.what;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
  // The refused renames left other with its first name, and the refused SaveAs wrote no file.
  EXPECT_EQ(get(other, "Name"), Variant("Sheet2"));
  EXPECT_FALSE(std::filesystem::exists(file("x.xlsx")));
  // The application answers to its own interface only.
  EXPECT_FALSE(app_.query<IWorkbook>());
  EXPECT_TRUE(app_.query<IApplication>());
}

TEST_F(spreadsheet_test, the_add_in_brings_the_command_bar_whose_buttons_the_connection_switches) {
  // The add-in file is copied from the folder that ZDX_OFFICE_ADDINS names into the scratch folder
  // and added by that path.
  std::filesystem::copy_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.XLA", file("ORMELINZDX.XLA"));
  DispatchPtr addin = object(object(app_, "AddIns"), "Add", {file("ORMELINZDX.XLA").string()});
  // The command bar comes only with an installed add-in, so looking it up before installing must
  // fail.
  EXPECT_TRUE(
      com::failed(failure(object(app_, "CommandBars"), "Item", {"Corvane Tessen ZDX"}).first));  // not installed yet
  put(addin, "Installed", true);
  DispatchPtr bar = object(object(app_, "CommandBars"), "Item", {"Corvane Tessen ZDX"});
  DispatchPtr stop = object(object(bar, "Controls"), "Item", {6});
  put(stop, "Enabled", false);
  put(stop, "TooltipText", "Stop Repeated Measurement");
  // The state stays with the bar, wherever the caller finds it again.
  DispatchPtr again = object(object(object(object(app_, "CommandBars"), "Item", {"corvane tessen zdx"}), "Controls"),
                             "Item", {6});
  EXPECT_EQ(get(again, "Enabled"), Variant(false));
  // Installing adds no second add-in; the count stays 1.
  EXPECT_EQ(get(object(app_, "AddIns"), "Count"), Variant(1));
}

// An event sink as the data connection advises one.
struct IEvents : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3C7E5A10-8B41-4F2D-9E6A-1D0B7C5E2AF0}");
  using base = com::IDispatch;
  virtual HRESULT WorkbookActivate(com::IDispatch* book) = 0;
  virtual HRESULT WorkbookDeactivate(com::IDispatch* book) = 0;
};
// Maps each method to a name and a dispatch id, 1 and 2, so the application can call the sink late
// bound.
inline constexpr auto kEventsTable = com::dispatch_table<IEvents>(
    com::method<&IEvents::WorkbookActivate>("WorkbookActivate", 1),
    com::method<&IEvents::WorkbookDeactivate>("WorkbookDeactivate", 2));
class Events : public com::DispatchObject<kEventsTable> {
 public:
  std::vector<std::string> seen;
  HRESULT WorkbookActivate(com::IDispatch* book) override { return note("activate", book); }
  HRESULT WorkbookDeactivate(com::IDispatch* book) override { return note("deactivate", book); }

 private:
  // Records the event with the workbook's Name as read during the call, or "?" when Name cannot be
  // read.
  HRESULT note(const char* what, com::IDispatch* book) {
    auto name = com::get_property(book, "Name");
    seen.push_back(std::string(what) + " " + (name ? name->to_text().value() : "?"));
    return com::S_OK;
  }
};

TEST_F(spreadsheet_test, workbooks_raise_activation_events_as_the_focus_moves) {
  auto sink = com::make<Events>();
  // Advise returns a cookie that Unadvise needs later.
  auto cookie = com::call_method(app_.get(), "Advise", {Variant(as_object(sink))});
  ASSERT_TRUE(cookie) << last_error();
  DispatchPtr books = object(app_, "Workbooks");
  // Adding gives "activate Book1"; SaveAs renames it first.xlsx; adding the second deactivates
  // first.xlsx and activates Book2; activating first reverses that. The repeated Activate, opening
  // the already open and active file, and closing the inactive Book2 must add nothing.
  DispatchPtr first = object(books, "Add");
  ASSERT_TRUE(com::call_method(first.get(), "SaveAs", {file("first.xlsx").string()}));
  DispatchPtr second = object(books, "Add");
  ASSERT_TRUE(com::call_method(first.get(), "Activate"));
  ASSERT_TRUE(com::call_method(first.get(), "Activate"));  // no change, no event
  // Opening a workbook that is open activates it.
  DispatchPtr again = object(books, "Open", {file("first.xlsx").string()});
  // Opening a workbook that is open already adds no second one, so the count stays 2.
  EXPECT_EQ(get(books, "Count"), Variant(2));
  ASSERT_TRUE(com::call_method(second.get(), "Close", {false}));
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"activate Book1", "deactivate first.xlsx", "activate Book2",
                                                  "deactivate Book2", "activate first.xlsx"}));
  // After Unadvise the sink hears nothing: adding and activating another workbook leaves five
  // entries.
  ASSERT_TRUE(com::call_method(app_.get(), "Unadvise", {*cookie}));
  ASSERT_TRUE(com::call_method(object(books, "Add").get(), "Activate"));
  EXPECT_EQ(sink->seen.size(), 5u);
  // Calls on a closed workbook fail with a description saying so.
  EXPECT_NE(failure(second, "Save", {}).second.find("is closed"), std::string::npos);
}

// The toolbar control's state travels in the workbook it lives in, beside a sheet added in
// the same session, and comes back when the workbook is opened again.
TEST_F(spreadsheet_test, the_control_state_is_saved_with_the_workbook_and_restored_on_open) {
  // One boolean and one text property, so both kinds of value must survive the round trip.
  com::PropertyBag bag;
  bag.write("dataTransferSaved", true);
  bag.write("DataConnectionPropstartCell", "B3");
  DispatchPtr books = object(app_, "Workbooks");
  DispatchPtr book = object(books, "Add");
  auto container = book.query<IControlContainer>();
  ASSERT_TRUE(container);
  std::optional<com::PropertyBag> kept;
  // A new workbook has no stored properties: the call succeeds and leaves kept empty.
  ASSERT_EQ(container->GetControlProperties(&kept), com::S_OK);
  EXPECT_FALSE(kept);
  ASSERT_EQ(container->SetControlProperties(bag), com::S_OK);
  DispatchPtr sheet = object(object(book, "Worksheets"), "Add");
  put(sheet, "Name", "Run 1");
  ASSERT_TRUE(com::call_method(book.get(), "SaveAs", {file("state.xlsx").string()})) << last_error();
  // Close with false does not save again, so what comes back on reopening must come from the file
  // SaveAs wrote.
  ASSERT_TRUE(com::call_method(book.get(), "Close", {false})) << last_error();

  DispatchPtr again = object(books, "Open", {file("state.xlsx").string()});
  auto reopened = again.query<IControlContainer>();
  ASSERT_TRUE(reopened);
  ASSERT_EQ(reopened->GetControlProperties(&kept), com::S_OK) << last_error();
  ASSERT_TRUE(kept);
  // The bag read from the reopened file must equal the one that was set.
  EXPECT_EQ(*kept, bag);
  EXPECT_EQ(get(object(again, "Worksheets", {"Run 1"}), "Name"), Variant("Run 1"));
  // openpyxl must still read the file, so storing the state must not make it unreadable to other
  // readers.
  auto [status, output] = testing::run_reader("dump", file("state.xlsx"));
  EXPECT_EQ(status, 0) << output;
}

TEST_F(spreadsheet_test, foreign_workbooks_with_charts_and_pictures_keep_every_part) {
  auto openpyxl_book = file("openpyxl.xlsx");
  // The reader's "drawn" command writes a workbook whose "Data" sheet has a chart and a picture.
  auto [status, output] = testing::run_reader("drawn", openpyxl_book);
  ASSERT_EQ(status, 0) << output;
  // LibreOffice's own writing of the same workbook.
  ASSERT_EQ(testing::run_soffice("xlsx", openpyxl_book, file("lo")), 0);
  auto libreoffice_book = file("lo") / "openpyxl.xlsx";
  ASSERT_TRUE(std::filesystem::exists(libreoffice_book));

  // Both files go through the same steps: open, add a transfer sheet, save in place.
  for (const auto& path : {openpyxl_book, libreoffice_book}) {
    SCOPED_TRACE(path.string());
    // Every part the workbook had is the same bytes afterwards but the lists of sheets.
    auto before = testing::read_zip(path);
    DispatchPtr book = object(object(app_, "Workbooks"), "Open", {path.string()});
    transfer("Run 1");
    // Save writes back to the path the workbook was opened from, which is then compared with the
    // parts read before.
    ASSERT_TRUE(com::call_method(book.get(), "Save")) << last_error();
    auto after = testing::read_zip(path);
    const std::set<std::string> lists{"[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                      "xl/styles.xml"};
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(after.contains(name)) << name;
      if (!lists.contains(name)) {
        EXPECT_EQ(after.at(name), bytes) << name;
      }
    }
    auto json = dump(path);
    ASSERT_EQ(json.at("sheets").size(), 2u);
    // The transfer sheet is placed before Data, so it comes first.
    EXPECT_EQ(json.at("sheets")[0].at("name"), "Run 1");
    expect_transfer(json.at("sheets")[0], "Run 1");
    const auto& data = json.at("sheets")[1];
    EXPECT_EQ(data.at("name"), "Data");
    EXPECT_EQ(data.at("charts").size(), 1u);
    EXPECT_EQ(data.at("images").size(), 1u);
    // B20 holds the 400 the reader wrote, so the foreign cells still read as they were written.
    EXPECT_DOUBLE_EQ(data.at("cells").at("B20").at("value").get<double>(), 400);
  }
}

TEST_F(spreadsheet_test, libreoffice_renders_the_transfer_sheet_with_chart_and_picture) {
  ASSERT_TRUE(com::call_method(object(app_, "Workbooks").get(), "Add"));
  transfer("Run 1");
  ASSERT_TRUE(com::call_method(object(app_, "ActiveWorkbook").get(), "SaveAs", {file("run.xlsx").string()}));
  // The PDF is written into the scratch folder under the workbook's stem.
  ASSERT_EQ(testing::run_soffice("pdf", file("run.xlsx"), folder_), 0);
  ASSERT_TRUE(std::filesystem::exists(file("run.pdf")));
  // More than 1000 bytes is taken as a page with content rather than an empty document.
  EXPECT_GT(std::filesystem::file_size(file("run.pdf")), 1000u);
  // The picture is in the page as an image of its own.
  auto [images, listing] = testing::run_command("pdfimages -list '" + file("run.pdf").string() + "'");
  EXPECT_EQ(images, 0) << listing;
  EXPECT_NE(listing.find("image"), std::string::npos) << listing;
}

}  // namespace
}  // namespace office::spreadsheet
