// Whole transfers through the office host's spreadsheet application, reached late bound as a
// spreadsheet host is: the workbook saved and read back by openpyxl, the chart's settings read
// back from the application, and the host's own failures ending the transfer.
#include "control/office_spreadsheet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "control/annotationitems.h"
#include "control/datatransfer.h"
#include "control/testing/scripted_server.h"
#include "forms/testing.h"
#include "imaging/codec.h"
#include "ioutils/dispatch_stub.h"
#include "office/addins.h"
#include "office/spreadsheet.h"
#include "office_fixture.h"

namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;
using control::testing::ScriptedServer;
using nlohmann::json;
using office::testing::last_error;

// The name the fixture's clock gives the output sheet, used to find that sheet in saved dumps.
constexpr const char* kSheetName = "Sep 30, 2002 23h 5m 9s";

// Late-bound calls that must succeed; a failure shows the host's description.
Variant get(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  // Invokes the member as a method or a property get, so one helper serves both. A failure records
  // a test failure with the host's error text, returns an empty variant and lets the test go on.
  auto r = com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  EXPECT_TRUE(r) << name << ": " << last_error();
  return r ? *r : Variant();
}
// Expects a non-null dispatch result. On failure it returns an empty pointer, and later calls on
// that pointer report their own failures.
DispatchPtr object(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  auto d = get(o, name, std::move(args)).to_dispatch();
  EXPECT_TRUE(d && *d) << name;
  return d ? *d : DispatchPtr();
}
// Reads a property as a 32-bit integer, or 0 when it does not convert.
std::int32_t whole(const DispatchPtr& o, std::string_view name) {
  auto n = get(o, name).to_i4();
  return n ? *n : 0;
}

// A host that answers every member by any name and writes each call down as it arrives:
// "path.Member(arguments)", "path.Member = value" for a put. A get returns another such
// object whose path is the call that made it, so a call's line shows the object it was made on.
struct HostLog {
  // Member names in first-seen order, shared by every object on the log. A name's dispatch id is
  // its index plus one.
  std::vector<std::string> names;
  // One line per call across all objects sharing the log, in the order the calls arrive.
  std::vector<std::string> calls;
};

// Every object carries a path. A get returns a child whose path is the full call text, so nested
// calls read as chains such as app.ActiveWorkbook.Worksheets.Add.
class RecordingHost : public ioutils::DispatchStub<com::Object<com::IDispatch>> {
 public:
  RecordingHost(std::shared_ptr<HostLog> log, std::string path) : log_(std::move(log)), path_(std::move(path)) {}

  com::HRESULT GetIDsOfNames(std::string_view name, com::DispId* id) override {
    // Ids are handed out on first lookup and never change, so a name maps to the same id on any
    // object. Index 0 becomes id 1.
    auto at = std::find(log_->names.begin(), log_->names.end(), name);
    if (at == log_->names.end()) at = log_->names.insert(at, std::string(name));
    *id = static_cast<com::DispId>(at - log_->names.begin() + 1);
    return com::S_OK;
  }

  com::HRESULT Invoke(com::DispId id, std::uint16_t flags, com::Variant* args, std::uint32_t count,
                      Variant* result) override {
    // For a put, the last argument is the value being assigned. Only the arguments before it
    // appear in parentheses.
    const bool put = (flags & com::DISPATCH_PROPERTYPUT) != 0;
    std::string call = path_ + "." + log_->names.at(static_cast<std::size_t>(id - 1));
    const std::uint32_t index = put ? count - 1 : count;
    std::vector<std::string> shown;
    for (std::uint32_t k = 0; k < index; ++k) shown.push_back(describe(args[k]));
    // Parentheses appear only when there are arguments, so a plain property get reads as
    // path.Member.
    if (index) call += fmt::format("({})", fmt::join(shown, ", "));
    if (put) {
      // A put returns no object. Its line ends in " = " and the assigned value.
      log_->calls.push_back(call + " = " + describe(args[count - 1]));
      return com::S_OK;
    }
    log_->calls.push_back(call);
    // Each get hands back a new recording object named after this call, whatever the member, so
    // any later call on the result is logged with its origin.
    if (result) *result = Variant(DispatchPtr(com::make<RecordingHost>(log_, call)));
    return com::S_OK;
  }

 private:
  static std::string describe(const Variant& v) {
    // An object argument is shown by its path. A Range built from two Cells calls therefore reads
    // as Range(...Cells(4, 2), ...Cells(6, 3)).
    if (auto d = v.to_dispatch(); d && *d) return static_cast<RecordingHost*>(d->get())->path_;
    if (v.is_text()) return fmt::format("\"{}\"", *v.text_if());
    if (v.type() == com::VarType::Bool) return v.to_bool().value() ? "true" : "false";
    // Other values are printed through fmt, so 1e-9 appears as 1e-09 and 200 as 200.
    return fmt::format("{}", v.to_r8().value());
  }

  std::shared_ptr<HostLog> log_;
  std::string path_;
};

TEST(office_spreadsheet_calls_test, the_chart_is_made_step_by_step_in_order_on_the_output_sheet) {
  auto log = std::make_shared<HostLog>();
  // The adapter is bound to a recording application, so every late-bound call it makes becomes one
  // log line.
  auto sheet = control::office_spreadsheet(DispatchPtr(com::make<RecordingHost>(log, "app")));
  ASSERT_EQ(sheet->WorksheetsAdd(), com::S_OK);
  // WorksheetsAdd goes through the application's active workbook and its Worksheets collection.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"app.ActiveWorkbook", "app.ActiveWorkbook.Worksheets",
                                                  "app.ActiveWorkbook.Worksheets.Add"}));
  // Later calls on the output sheet start with the Add call's text, because that is the object Add
  // returned.
  const std::string out = "app.ActiveWorkbook.Worksheets.Add";
  // The source range is built from two Cells on the output sheet, at the spec's corners: row 4
  // column 2 and row 6 column 3.
  const std::string source = out + ".Range(" + out + ".Cells(4, 2), " + out + ".Cells(6, 3))";
  // The chart is added on the application rather than the sheet, and Location later moves it onto
  // the output sheet by name.
  const std::string chart = "app.Charts.Add";
  const std::string value_axis = chart + ".Axes(2, 1)";
  const std::string time_axis = chart + ".Axes(1, 1)";
  const std::string series = "app.ActiveChart.SeriesCollection(1)";
  // The expected order is: chart type before source data, then title and legend, both axes, tick
  // marks and scale of the time axis, and data labels. Then comes the move, and finally the shape
  // named Chart 1 is shifted 200 points and its chart object activated.
  const std::vector<std::string> made = {
      out + ".Cells(4, 2)",
      out + ".Cells(6, 3)",
      source,
      "app.Charts",
      chart,
      chart + ".ChartType = -4169",
      chart + ".SetSourceData(" + source + ", 2)",
      chart + ".HasTitle = true",
      chart + ".ChartTitle",
      chart + ".ChartTitle.Characters",
      chart + ".ChartTitle.Characters.Text = \"Ormelin ZDX (47310)\"",
      chart + ".HasLegend = false",
      value_axis,
      value_axis + ".HasTitle = true",
      value_axis + ".AxisTitle",
      value_axis + ".AxisTitle.Characters",
      value_axis + ".AxisTitle.Characters.Text = \"Voltage (V)\"",
      time_axis,
      time_axis + ".HasTitle = true",
      time_axis + ".AxisTitle",
      time_axis + ".AxisTitle.Text = \"Time (Sec)\"",
      time_axis + ".MajorTickMark = 2",
      time_axis + ".MinorTickMark = -4142",
      time_axis + ".TickLabelPosition = -4134",
      time_axis + ".MinimumScale = 1e-09",
      time_axis + ".MaximumScale = 3e-09",
      chart + ".ApplyDataLabels(-4142, false)",
      chart + ".Location(2, \"Sep 30, 2002 23h 5m 9s\")",
      out + ".Shapes(\"Chart 1\")",
      out + ".Shapes(\"Chart 1\").IncrementLeft(200)",
      out + ".ChartObjects(\"Chart 1\")",
      out + ".ChartObjects(\"Chart 1\").Activate",
  };
  // Series styling that follows the shared steps when a colour is given. Both marker colour
  // indices receive the same value.
  const std::vector<std::string> marked = {
      "app.ActiveChart",
      series,
      series + ".Border",
      series + ".Border.Weight = 1",
      series + ".Border.LineStyle = -4142",
      series + ".MarkerBackgroundColorIndex = 10",
      series + ".MarkerForegroundColorIndex = 10",
      series + ".MarkerStyle = 8",
      series + ".Smooth = false",
      series + ".MarkerSize = 2",
      series + ".Shadow = false",
  };
  control::ChartSpec spec;
  spec.source = {{4, 2}, {6, 3}};
  spec.title = "Ormelin ZDX (47310)";
  spec.value_axis_title = "Voltage (V)";
  spec.minimum_scale = 1e-9;
  spec.maximum_scale = 3e-9;
  spec.location_sheet = kSheetName;
  // A channel without a marker colour leaves the series as the host made it.
  for (std::optional<std::int32_t> colour : {std::optional<std::int32_t>(10), std::optional<std::int32_t>()}) {
    log->calls.clear();
    spec.marker_color_index = colour;
    ASSERT_EQ(sheet->AddChart(spec), com::S_OK);
    std::vector<std::string> expected = made;
    // Without a colour, the log must end at the activation step.
    if (colour) expected.insert(expected.end(), marked.begin(), marked.end());
    EXPECT_EQ(log->calls, expected);
  }
}

TEST(office_spreadsheet_calls_test, a_picture_is_placed_at_its_anchors_left_and_top_not_linked_and_saved) {
  auto log = std::make_shared<HostLog>();
  auto sheet = control::office_spreadsheet(DispatchPtr(com::make<RecordingHost>(log, "app")));
  ASSERT_EQ(sheet->WorksheetsAdd(), com::S_OK);
  // Cleared so that only AddPicture's calls are compared.
  log->calls.clear();
  // The anchor runs from row 2 column 4 to row 3 column 5. The picture goes in at the anchor's
  // Left and Top with the given width and height, and the flags 0 and 1 follow the path.
  ASSERT_EQ(sheet->AddPicture("/tmp/q77001.wmf", {{2, 4}, {3, 5}}, 480, 360), com::S_OK);
  const std::string out = "app.ActiveWorkbook.Worksheets.Add";
  const std::string anchor = out + ".Range(" + out + ".Cells(2, 4), " + out + ".Cells(3, 5))";
  // Left and Top are read from the anchor first and passed as the objects the host returned. That
  // is why they appear as paths inside the AddPicture line.
  EXPECT_EQ(log->calls, (std::vector<std::string>{out + ".Cells(2, 4)", out + ".Cells(3, 5)", anchor, anchor + ".Left",
                                                  anchor + ".Top", out + ".Shapes",
                                                  out + ".Shapes.AddPicture(\"/tmp/q77001.wmf\", 0, 1, " + anchor +
                                                      ".Left, " + anchor + ".Top, 480, 360)"}));
}

// Sets enabled on every group of a tree: on for the ones named.
void enable_groups(com::ICollection* tree, const std::vector<std::string>& keep) {
  auto members = control::collection_members(tree).value();
  for (const auto& member : members) {
    // Members come back as unknown pointers and must be queried for dispatch before their names
    // can be read.
    auto group = member.to_unknown().value().query<com::IDispatch>();
    auto name = get(group, "name").to_text().value();
    // Listed names are switched on and all others off. An empty list switches the whole tree off.
    bool on = std::find(keep.begin(), keep.end(), name) != keep.end();
    ASSERT_EQ(com::put_property(group.get(), "enabled", Variant(on)), com::S_OK);
  }
}

// Each test gets a scratch folder, a fresh spreadsheet application with one new workbook, and the
// adapter bound to that application.
class office_spreadsheet_test : public office::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The application is created with add-ins taken from a folder inside the scratch area.
    auto made = office::spreadsheet::create_application(
        com::make<office::AddIns>(office::HostKind::spreadsheet, file("addins")));
    app = DispatchPtr(static_cast<com::IDispatch*>(made.get()));
    // A workbook has to exist first, because WorksheetsAdd works through the application's active
    // workbook.
    book = object(object(app, "Workbooks"), "Add");
    sheet = control::office_spreadsheet(app);

    // Same scripted waveform, channel and start cell as the transfer tests, so rows 4 to 6 hold
    // the data.
    control::testing::script_three_point_waveform(server);
    transfer.settings.channel = 1;
    transfer.put_startCell("B3");
  }

  com::HRESULT run() { return transfer.DoDataTransfer(*sheet, server.object().get(), ui); }

  // The workbook saved and read by openpyxl: its sheets by name, and the active one.
  json saved() {
    // Each call saves over book.xlsx in the scratch folder and then runs the reader's dump mode on
    // it. A failed read gives an empty object, so later at() lookups throw and fail the test.
    EXPECT_TRUE(com::call_method(book.get(), "SaveAs", {file("book.xlsx").string()})) << last_error();
    auto [status, output] = office::testing::run_reader("dump", file("book.xlsx"));
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? json::parse(output) : json::object();
  }
  static const json& sheet_named(const json& dump, const std::string& name) {
    // Returns a static empty object when no sheet matches, after recording a failure, so callers
    // always receive a valid reference.
    for (const auto& s : dump.at("sheets"))
      if (s.at("name") == name) return s;
    static const json none = json::object();
    ADD_FAILURE() << "no sheet " << name << " in " << dump.dump();
    return none;
  }

  // The series of the output sheet's chart, as the application holds it.
  DispatchPtr series() {
    // The transfer leaves its output sheet active, so ActiveSheet leads to the chart the transfer
    // made.
    auto out = object(app, "ActiveSheet");
    auto chart = object(object(out, "ChartObjects", {1}), "Chart");
    return object(chart, "SeriesCollection", {1});
  }

  // The value counts days, so adding 1.0 / 86400 moves it by one second and gives a new sheet
  // name.
  com::Date now = com::Date::from_civil({2002, 9, 30, 23, 5, 9}).value();
  control::DataTransfer transfer{[this] { return now; }};
  ScriptedServer server;
  forms::TestUi ui;
  DispatchPtr app;
  DispatchPtr book;
  // The adapter under test, made in SetUp once the application exists.
  std::unique_ptr<control::Spreadsheet> sheet;
};

TEST_F(office_spreadsheet_test, oscilloscope_transfer_from_b3_lays_out_the_sheet_with_a_scatter_chart) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  server.answer("Measure.Time.RiseTime", Variant(2.5e-9));
  ASSERT_EQ(run(), com::S_OK) << last_error();

  // The chart is 200 points right of where the host placed it, and selected with it the
  // start cell.
  auto out = object(app, "ActiveSheet");
  // The host puts a new chart at 300 points from the left, so 500 shows that the 200-point shift
  // was applied.
  EXPECT_DOUBLE_EQ(get(object(out, "Shapes", {"Chart 1"}), "Left").to_r8().value(), 300 + 200);

  json dump = saved();
  EXPECT_EQ(dump.at("active"), kSheetName);
  ASSERT_EQ(dump.at("sheets").size(), 2u);
  EXPECT_EQ(dump.at("sheets")[0].at("name"), kSheetName);  // before the sheet that was active
  const json& s = sheet_named(dump, kSheetName);
  const json& cells = s.at("cells");
  // Time in B and data in C: headings in row 3, values from row 4; measurements in D from row 3.
  EXPECT_EQ(cells.at("B3").at("value"), "Time");
  EXPECT_EQ(cells.at("C3").at("value"), "Chan 1");
  EXPECT_DOUBLE_EQ(cells.at("B4").at("value").get<double>(), 1e-9);
  EXPECT_DOUBLE_EQ(cells.at("C6").at("value").get<double>(), 0.3);
  // Only three points exist, so row 7 stays empty, and nothing is written above the start row.
  EXPECT_FALSE(cells.contains("B7"));
  EXPECT_FALSE(cells.contains("B2"));
  EXPECT_EQ(cells.at("C5").at("horizontal"), "center");
  EXPECT_EQ(cells.at("D3").at("value"), "Time Measures ( Chn 1 )");
  EXPECT_TRUE(cells.at("D3").at("bold"));
  EXPECT_EQ(cells.at("D3").at("underline"), "single");
  EXPECT_EQ(cells.at("D5").at("value"), "Rise Time (nS)");
  EXPECT_DOUBLE_EQ(cells.at("D6").at("value").get<double>(), 2.5);
  // Doubled waveform columns, the measurement column 3.5 times the standard 8.43; the file
  // holds a width with 5 pixels of padding in 7-pixel digits, to 1/256.
  const double padding = 5.0 / 7;
  EXPECT_NEAR(s.at("widths").at("B").get<double>(), 2 * 8.43 + padding, 1.0 / 256);
  EXPECT_NEAR(s.at("widths").at("C").get<double>(), 2 * 8.43 + padding, 1.0 / 256);
  EXPECT_NEAR(s.at("widths").at("D").get<double>(), 3.5 * 8.43 + padding, 1.0 / 256);

  ASSERT_EQ(s.at("charts").size(), 1u);
  const json& chart = s.at("charts")[0];
  EXPECT_EQ(chart.at("type"), "scatterChart");
  EXPECT_EQ(chart.at("title"), "Ormelin ZDX (47310)");
  EXPECT_FALSE(chart.at("legend"));
  EXPECT_EQ(chart.at("y_axis").at("title"), "Voltage (V)");
  const json& time = chart.at("x_axis");
  EXPECT_EQ(time.at("title"), "Time (Sec)");
  EXPECT_EQ(time.at("major_tick"), "in");
  EXPECT_TRUE(time.at("minor_tick").is_null());  // openpyxl reads "none" as nothing
  EXPECT_EQ(time.at("labels"), "low");
  EXPECT_DOUBLE_EQ(time.at("min").get<double>(), 1e-9);
  EXPECT_DOUBLE_EQ(time.at("max").get<double>(), 3e-9);
  ASSERT_EQ(chart.at("series").size(), 1u);
  const json& line = chart.at("series")[0];
  // The B4:C6 source is split into x values from column B and y values from column C, each over
  // rows 4 to 6.
  EXPECT_EQ(line.at("x"), "'Sep 30, 2002 23h 5m 9s'!$B$4:$B$6");
  EXPECT_EQ(line.at("y"), "'Sep 30, 2002 23h 5m 9s'!$C$4:$C$6");
  // No connecting line, circle markers of size 2 and no smoothing, from the series styling applied
  // for channel 1's colour.
  EXPECT_EQ(line.at("line"), "none");
  EXPECT_EQ(line.at("marker"), "circle");
  EXPECT_EQ(line.at("marker_size"), 2);
  EXPECT_FALSE(line.at("smooth"));
}

TEST_F(office_spreadsheet_test, the_series_takes_the_marker_colour_and_chart_type_of_channel_or_response) {
  struct Case {
    std::int32_t mode;
    std::int32_t channel;
    bool response;
    std::int32_t colour;  // -4105: as the host made the series
    std::int32_t type;
  };
  // Channel 5 has no marker colour, so its series keeps the index the host gave it. The TDR case
  // uses a response channel and the other chart type.
  const Case cases[] = {
      {0, 1, false, 27, -4169}, {0, 2, false, 10, -4169},    {0, 3, false, 41, -4169},
      {0, 4, false, 7, -4169},  {0, 5, false, -4105, -4169}, {2, 3, true, 27, 73},
  };
  // Every annotation group is off in both trees, so each transfer writes only the waveform and its
  // chart.
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {});
  enable_groups(transfer.settings.tdr_annotations.get(), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " channel " << c.channel);
    now.value += 1.0 / 86400;  // a sheet of its own
    transfer.settings.instrument_mode = c.mode;
    transfer.settings.channel = c.channel;
    transfer.settings.channel_is_response = c.response;
    server.answer("GetInstrumentMode", Variant(c.mode));
    ASSERT_EQ(run(), com::S_OK) << last_error();
    auto out = object(app, "ActiveSheet");
    // ChartObjects(1) is the first chart on the active sheet. Each case adds its own sheet, so
    // this is the case's chart.
    EXPECT_EQ(whole(object(object(out, "ChartObjects", {1}), "Chart"), "ChartType"), c.type);
    auto s = series();
    EXPECT_EQ(whole(s, "MarkerForegroundColorIndex"), c.colour);
    EXPECT_EQ(whole(s, "MarkerBackgroundColorIndex"), c.colour);
    // With no colour, no styling is applied, so the style values are not checked.
    if (c.colour == -4105) continue;
    EXPECT_EQ(whole(s, "MarkerStyle"), 8);
    EXPECT_EQ(whole(s, "MarkerSize"), 2);
    EXPECT_EQ(whole(object(s, "Border"), "Weight"), 1);
    EXPECT_EQ(whole(object(s, "Border"), "LineStyle"), -4142);
    EXPECT_FALSE(get(s, "Smooth").to_bool().value());
    EXPECT_FALSE(get(s, "Shadow").to_bool().value());
  }
}

TEST_F(office_spreadsheet_test, scientific_notation_formats_numbers_but_never_percentages) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  server.answer("Measure.Time.RiseTime", Variant(2.5e-9));
  server.answer("Measure.Time.DutyCycle", Variant(50.0));
  // Two transfers on separate sheets, first without and then with scientific format. A single save
  // holds both.
  for (bool scientific : {false, true}) {
    SCOPED_TRACE(scientific);
    now.value += 1.0 / 86400;
    transfer.settings.include_eng_units = scientific;
    ASSERT_EQ(run(), com::S_OK) << last_error();
  }
  json dump = saved();
  // The later transfer's sheet comes first.
  const json& on = dump.at("sheets")[0].at("cells");
  const json& off = dump.at("sheets")[1].at("cells");
  const std::string sci = "0.00E+00";
  for (const char* value : {"B4", "C6", "D6"}) {
    EXPECT_EQ(on.at(value).at("number_format"), sci) << value;
    // "General" is how the file shows a cell that was given no explicit format.
    EXPECT_EQ(off.at(value).at("number_format"), "General") << value;
  }
  // "Duty Cycle" is the ninth item of the group: heading row 3, items from row 5, three rows each.
  for (const json* cells : {&on, &off}) {
    EXPECT_EQ(cells->at("D29").at("value"), "Duty Cycle (%)");
    EXPECT_EQ(cells->at("D30").at("number_format"), "General");
  }
}

TEST_F(office_spreadsheet_test, a_second_transfer_in_the_same_second_fails_on_the_name_and_the_first_sheet_stays) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {});
  ASSERT_EQ(run(), com::S_OK) << last_error();
  com::clear_error_info();
  // The host reports the duplicate name as E_INVALIDARG, with "already" in its error text.
  EXPECT_EQ(run(), com::E_INVALIDARG);
  EXPECT_NE(last_error().find("already"), std::string::npos);

  json dump = saved();
  int named = 0;
  for (const auto& s : dump.at("sheets")) named += s.at("name") == kSheetName;
  EXPECT_EQ(named, 1);
  const json& first = sheet_named(dump, kSheetName);
  EXPECT_EQ(first.at("cells").at("B3").at("value"), "Time");
  EXPECT_EQ(first.at("charts").size(), 1u);
  // The sheet the failed transfer added stays, empty, under the host's name for it.
  ASSERT_EQ(dump.at("sheets").size(), 3u);
  // New sheets go first, so index 0 is the sheet the failed transfer added and never renamed.
  EXPECT_TRUE(dump.at("sheets")[0].at("cells").empty());
}

TEST_F(office_spreadsheet_test, what_a_failed_transfer_wrote_stays_in_the_saved_workbook) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  server.fail("Measure.Time.FallTime", static_cast<com::HRESULT>(0x80040005));
  EXPECT_EQ(run(), static_cast<com::HRESULT>(0x80040005));
  json dump = saved();
  const json& s = sheet_named(dump, kSheetName);
  EXPECT_EQ(s.at("cells").at("B3").at("value"), "Time");
  EXPECT_EQ(s.at("cells").at("D5").at("value"), "Rise Time (Sec)");
  // The second item's label row is 5 + 3 = 8. It stays empty because that item's call failed.
  EXPECT_FALSE(s.at("cells").contains("D8"));
  EXPECT_TRUE(s.at("charts").empty());
}

TEST_F(office_spreadsheet_test, eye_mask_transfer_from_a1_places_the_screen_picture_at_d2) {
  // The picture as the server saves it: a 640 x 480 Windows metafile.
  imaging::Image screen{640, 480, {{0, 0, 0}, {255, 255, 0}}, std::vector<std::uint8_t>(640 * 480, 0)};
  for (std::size_t i = 0; i < screen.pixels.size(); i += 7) screen.pixels[i] = 1;
  auto picture = file("screen.wmf");
  // Saved once as the expected file. The file source copies it into place each time, so the bytes
  // in the workbook can be compared with it.
  ASSERT_EQ(imaging::save(screen, file("expected.wmf"), imaging::FileFormat::wmf), imaging::Code::success);
  transfer.set_picture_file_source([&] {
    std::filesystem::copy_file(file("expected.wmf"), picture);
    return picture.string();
  });
  transfer.settings.instrument_mode = 1;
  transfer.settings.include_screen_shot = true;
  transfer.put_startCell("A1");
  enable_groups(transfer.settings.eye_mask_annotations.get(), {"Mask Test"});
  server.answer("GetInstrumentMode", Variant(1));
  ASSERT_EQ(run(), com::S_OK) << last_error();
  EXPECT_EQ(server.inputs_of("SaveScreenImage"), (std::vector<Variant>{Variant(picture.string()), Variant(4)}));
  // The transfer deletes the copied file after inserting it.
  EXPECT_FALSE(std::filesystem::exists(picture));

  auto out = object(app, "ActiveSheet");
  auto shape = object(out, "Shapes", {1});
  auto d2 = object(out, "Range", {"D2"});
  // The shape's Left and Top match D2's, which is one row down and three columns to the right of
  // A1.
  EXPECT_DOUBLE_EQ(get(shape, "Left").to_r8().value(), get(d2, "Left").to_r8().value());
  EXPECT_DOUBLE_EQ(get(shape, "Top").to_r8().value(), get(d2, "Top").to_r8().value());
  EXPECT_DOUBLE_EQ(get(shape, "Width").to_r8().value(), 480);  // 640 pixels at 96 per inch
  EXPECT_DOUBLE_EQ(get(shape, "Height").to_r8().value(), 360);

  // openpyxl drops metafiles, so the saved package is read as it is: the picture's part and
  // its anchor at D2 (column 3 and row 1, counted from 0) in the sheet's drawing.
  ASSERT_TRUE(com::call_method(book.get(), "SaveAs", {file("book.xlsx").string()})) << last_error();
  // Opens the saved xlsx as a zip and collects its drawing parts and its wmf media parts.
  auto parts = office::testing::read_zip(file("book.xlsx"));
  std::vector<std::string> drawings, metafiles;
  for (const auto& [name, bytes] : parts) {
    if (name.starts_with("xl/drawings/drawing")) drawings.push_back(bytes);
    if (name.starts_with("xl/media/") && name.ends_with(".wmf")) metafiles.push_back(bytes);
  }
  ASSERT_EQ(drawings.size(), 1u);
  ASSERT_EQ(metafiles.size(), 1u);
  // The embedded metafile must match the saved file byte for byte.
  EXPECT_EQ(metafiles[0], office::testing::read_file(file("expected.wmf")));
  EXPECT_NE(drawings[0].find("<xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff>"
                             "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"),
            std::string::npos)
      << drawings[0];
}

TEST_F(office_spreadsheet_test, a_member_the_host_lacks_fails_with_its_name) {
  // Before any sheet was added, a cell has nowhere to be.
  com::clear_error_info();
  // Before WorksheetsAdd the adapter has no output sheet, so writing a cell fails with
  // E_UNEXPECTED and a "No sheet" message.
  EXPECT_EQ(sheet->put_Value(control::CellRange::cell({1, 1}), Variant(1.0)), com::E_UNEXPECTED);
  EXPECT_NE(last_error().find("No sheet"), std::string::npos);
  // An application without the members fails with the late-bound error and its text.
  auto lacking = control::office_spreadsheet(book);
  EXPECT_TRUE(com::failed(lacking->put_ScreenUpdating(false)));
  EXPECT_NE(last_error().find("ScreenUpdating"), std::string::npos);
  // Adds the output sheet that the address check needs.
  EXPECT_EQ(sheet->WorksheetsAdd(), com::S_OK);
  // Row 0 is not a valid address, so RangeCell fails even though a sheet exists.
  EXPECT_TRUE(com::failed(sheet->RangeCell("B0").hr()));
}

}  // namespace
