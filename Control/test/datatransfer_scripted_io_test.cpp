// Transfers over the whole path: the server library created by ProgID, whose I/O component
// is a scripted one answering as a 47310 would except for the replies a test scripts; the
// transfer reaches the server late-bound and writes into a workbook of the office host's
// spreadsheet application, saved and read back with openpyxl. What the server makes of an
// instrument's reply (the number, the text, the units word) is what lands in the cells.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "control/annotationitems.h"
#include "control/datatransfer.h"
#include "control/office_spreadsheet.h"
#include "forms/testing.h"
#include "gpibsim/instrument.h"
#include "ioutils/testing/scripted_io.h"
#include "office/addins.h"
#include "office/spreadsheet.h"
#include "office_fixture.h"

namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;
using nlohmann::json;
using office::testing::last_error;

// A scripted I/O component whose replies come from a simulated 47310: every message written
// goes to the instrument, and what it answers is scripted as the next reply. A message that
// begins with an answered query gets the answer in place of the reply's first field (a
// measurement's result code stays).
class InstrumentIO : public ioutils::testing::ScriptedIO {
 public:
  explicit InstrumentIO(gpibsim::InstrumentConfig config) : instrument_(std::move(config)) {
    set_connected("GPIB0::7::INSTR");
  }

  void answer(std::string query, std::string first_field) { answers_[std::move(query)] = std::move(first_field); }
  // The reply to a message that begins with query never comes: its read times out.
  void silence(std::string query) { silent_ = std::move(query); }

  com::HRESULT WriteBytes(std::int32_t count, const com::Variant& data) override {
    const auto before = writes().size();
    const com::HRESULT hr = ScriptedIO::WriteBytes(count, data);
    if (com::failed(hr) || writes().size() == before) return hr;
    std::string message = writes().back();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    instrument_.write(message);
    if (!instrument_.output_pending()) return hr;
    std::string out = instrument_.take_output();
    if (!silent_.empty() && message.starts_with(silent_)) {
      reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
      return hr;
    }
    for (const auto& [query, first] : answers_) {
      if (!message.starts_with(query)) continue;
      const auto comma = out.find(',');
      out = first + (comma == std::string::npos ? std::string("\n") : out.substr(comma));
    }
    reply(out);
    return hr;
  }

 private:
  gpibsim::Instrument47310 instrument_;
  std::map<std::string, std::string> answers_;
  std::string silent_;
};

DispatchPtr as_dispatch(const Variant& v) { return v.to_unknown().value().query<com::IDispatch>(); }

// Enables the members of an item collection that are named and disables the others; gives
// the named ones by name.
std::map<std::string, DispatchPtr> enable_only(com::ICollection* items, const std::vector<std::string>& names) {
  std::map<std::string, DispatchPtr> named;
  const auto members = control::collection_members(items).value();
  for (const auto& member : members) {
    auto item = as_dispatch(member);
    auto name = com::get_property(item.get(), "name").value().to_text().value();
    const bool on = std::find(names.begin(), names.end(), name) != names.end();
    EXPECT_EQ(com::put_property(item.get(), "enabled", Variant(on)), com::S_OK);
    if (on) named[name] = item;
  }
  return named;
}

com::Ptr<com::ICollection> children_of(const DispatchPtr& item) {
  com::Ptr<com::ICollection> children;
  auto object = as_dispatch(com::get_property(item.get(), "annotations").value());
  EXPECT_EQ(com::query_interface(object.get(), children), com::S_OK);
  return children;
}

// Enables the groups named, each with only the children listed; every other group is off.
using Selection = std::map<std::string, std::vector<std::string>>;
std::map<std::string, DispatchPtr> select_items(com::ICollection* tree, const Selection& chosen) {
  std::vector<std::string> groups;
  for (const auto& [group, items] : chosen) groups.push_back(group);
  std::map<std::string, DispatchPtr> items;
  for (const auto& [name, group] : enable_only(tree, groups))
    items.merge(enable_only(children_of(group).get(), chosen.at(name)));
  return items;
}

// The cells of one column of a dumped sheet, by row, as openpyxl read them.
std::map<int, json> column_of(const json& cells, const std::string& column) {
  std::map<int, json> rows;
  for (const auto& [at, cell] : cells.items()) {
    const auto digits = at.find_first_of("0123456789");
    if (at.substr(0, digits) == column) rows[std::stoi(at.substr(digits))] = cell;
  }
  return rows;
}

// The cell under the first label in the column (a group heading, in bold, is no label) that
// reads label; null when there is none.
json under(const std::map<int, json>& column, const std::string& label) {
  for (const auto& [row, cell] : column) {
    if (cell.at("value") != label || cell.at("bold")) continue;
    const auto next = column.find(row + 1);
    return next == column.end() ? json() : next->second;
  }
  return json();
}

std::vector<std::string> texts_of(const std::map<int, json>& column) {
  std::vector<std::string> texts;
  for (const auto& [row, cell] : column)
    if (cell.at("value").is_string() && cell.at("value") != "") texts.push_back(cell.at("value"));
  return texts;
}

class datatransfer_scripted_io_test : public office::testing::ScratchFolder {
 protected:
  static void SetUpTestSuite() {
    auto module = com::Module::load(ORMELIN_ZDX_SERVER_LIBRARY);
    ASSERT_TRUE(module);
    ASSERT_EQ(module->register_server(), com::S_OK) << last_error();
  }

  void SetUp() override {
    ScratchFolder::SetUp();
    auto made = office::spreadsheet::create_application(
        com::make<office::AddIns>(office::HostKind::spreadsheet, file("addins")));
    app = DispatchPtr(static_cast<com::IDispatch*>(made.get()));
    auto books = com::get_property(app.get(), "Workbooks").value().to_dispatch().value();
    book = com::call_method(books.get(), "Add").value().to_dispatch().value();
    sheet = control::office_spreadsheet(app);
    transfer.settings.channel = 1;
  }

  // The server created by ProgID, its I/O component the scripted instrument.
  DispatchPtr Connected(gpibsim::InstrumentConfig config) {
    config.points = 16;
    io = com::make<InstrumentIO>(std::move(config));
    auto server = com::create<com::IDispatch>("QorOrmelinZDXServer.QorOrmelinZDXServer");
    EXPECT_TRUE(server) << last_error();
    if (!server) return {};
    DispatchPtr component(static_cast<io::IIO*>(io.get()));
    auto utilities = com::get_property(server->get(), "Utilities").value().to_dispatch().value();
    EXPECT_EQ(com::put_property(utilities.get(), "IO", Variant(component)), com::S_OK) << last_error();
    return *server;
  }

  com::HRESULT run(const DispatchPtr& server) { return transfer.DoDataTransfer(*sheet, server.get(), ui); }

  // The workbook saved and read by openpyxl; its sheets, the latest transfer's first.
  json saved() {
    EXPECT_TRUE(com::call_method(book.get(), "SaveAs", {file("book.xlsx").string()})) << last_error();
    auto [status, output] = office::testing::run_reader("dump", file("book.xlsx"));
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? json::parse(output).at("sheets") : json::array();
  }

  com::Date now = com::Date::from_civil({2026, 12, 13, 3, 4, 5}).value();
  control::DataTransfer transfer{[this] { return now; }};
  forms::TestUi ui;
  com::Ptr<InstrumentIO> io;
  DispatchPtr app;
  DispatchPtr book;
  std::unique_ptr<control::Spreadsheet> sheet;
};

// Measurement replies as the instrument sends them, through the server's parsing into the
// cells: only the exact no-data value is "N/A" ("No data" for the histogram), the families
// scale the number and name the unit in the label, and scientific notation formats every
// value but a percentage.
TEST_F(datatransfer_scripted_io_test, replies_land_scaled_with_their_units_and_the_no_data_rule) {
  struct Case {
    const char* query;
    const char* reply;
    const char* label;  // the cell above the value
    json value;
    bool percent = false;
  };
  const Case cases[] = {
      {":MEAS:RIS?", "2.5E-11", "Rise Time (pS)", 25.0},
      {":MEAS:FALL?", "9.99999E+37", "Fall Time", "N/A"},
      {":MEAS:PER?", "+9.99999E+37", "Period", "N/A"},
      {":MEAS:FREQ?", "9.9999E+37", "Frequency (GHz)", 9.9999E+28},
      {":MEAS:DUTY?", "50", "Duty Cycle (%)", 50.0, true},
      {":MEAS:VPP?", "0.0125", "V Peak to Peak (mV)", 12.5},
      {":MEAS:VMAX?", "9.99999E+37", "V Max", "N/A"},
      {":MEAS:VMIN?", "-2.5E-6",
       "V Min (\xC2\xB5"
       "V)",
       -2.5},
      {":MEAS:HIST:MEAN?", "9.99999E+37", "Mean", "No data"},
      {":MEAS:HIST:PP?", "3.5E-3", "P-P (mV)", 3.5},
  };
  gpibsim::InstrumentConfig config;
  config.histogram = true;
  auto server = Connected(config);
  ASSERT_TRUE(server);
  for (const auto& c : cases) io->answer(c.query, c.reply);
  select_items(transfer.settings.oscilloscope_annotations.get(),
               {{"Time Measures", {"Rise Time", "Fall Time", "Period", "Frequency", "Duty Cycle"}},
                {"Amplitude Measures", {"V Peak to Peak", "V Max", "V Min"}},
                {"Histogram Measures", {"Mean", "P-P"}}});
  transfer.put_startCell("B3");
  transfer.settings.make_excel_graph = false;
  for (bool scientific : {false, true}) {
    transfer.settings.include_eng_units = scientific;
    ASSERT_EQ(run(server), com::S_OK) << last_error();
    now.value += 1.0 / 86400;
  }

  json sheets = saved();
  ASSERT_EQ(sheets.size(), 3u);  // the workbook's own sheet last
  for (int i : {0, 1}) {
    const bool scientific = i == 0;
    SCOPED_TRACE(scientific ? "scientific" : "general");
    const auto column = column_of(sheets[i].at("cells"), "D");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.query);
      const json cell = under(column, c.label);
      ASSERT_FALSE(cell.is_null()) << "no " << c.label << " in " << json(texts_of(column)).dump();
      if (c.value.is_number()) EXPECT_DOUBLE_EQ(cell.at("value").get<double>(), c.value.get<double>());
      else EXPECT_EQ(cell.at("value"), c.value);
      const bool formatted = scientific && c.value.is_number() && !c.percent;
      EXPECT_EQ(cell.at("number_format"), formatted ? "0.00E+00" : "General");
    }
  }
}

// The items whose rows depend on what the server reads: an absent module, a marker without
// a reading, the extinction ratio's rows and the eye width's option, in eye/mask mode from A1.
TEST_F(datatransfer_scripted_io_test, eye_mask_items_follow_the_instrument_replies) {
  gpibsim::InstrumentConfig config;
  config.mode = "EYE";
  config.left_module = "47381A";
  config.right_module = std::string(gpibsim::kModuleNotPresent);
  auto server = Connected(config);
  ASSERT_TRUE(server);
  io->answer(":MARK:X2P?", "9.99999E+37");
  io->answer(":MARK:X1P?", "1E-9");
  io->answer(":MARK:Y1P?", "0.25");
  io->answer(":MARK:Y2P?", "0.5");
  io->answer(":MARK:YDEL?", "0.25");
  io->answer(":MEAS:CGR:ERAT? RAT", "9.99999E+37");
  io->answer(":MEAS:CGR:ERAT? DEC", "12.5");
  io->answer(":MEAS:CGR:EWID? RAT", "0.75");
  transfer.settings.instrument_mode = 1;
  transfer.put_startCell("A1");
  auto items = select_items(transfer.settings.eye_mask_annotations.get(),
                            {{"General Information", {"Right Module", "Left Module"}},
                             {"Extinction Ratio", {"Ratio", "Decib"}},
                             {"Time Measures", {"Eye Width"}},
                             {"Markers", {"Marker 1", "Marker 2", "Delta Measures"}}});
  enable_only(children_of(items.at("Eye Width")).get(), {"Ratio"});
  ASSERT_EQ(run(server), com::S_OK) << last_error();
  EXPECT_TRUE(ui.messages().empty());

  const auto column = column_of(saved()[0].at("cells"), "A");
  const auto texts = texts_of(column);
  ASSERT_GE(texts.size(), 7u);
  const std::vector<std::string> modules(texts.begin() + 1, texts.begin() + 6);
  EXPECT_EQ(modules, (std::vector<std::string>{"Right Module", "Model: None", "Serial Number: None", "Left Module",
                                               "Model: 47381A"}));
  EXPECT_TRUE(texts[6].starts_with("Serial Number: ") && texts[6] != "Serial Number: None") << texts[6];
  struct Row {
    const char* label;
    json value;
  };
  const Row rows[] = {
      {"Extinction Ratio", "N/A"},
      {"Extinction Ratio (Dec)", 12.5},
      {"x1  (nS)", 1.0},
      {"y1  (mV)", 250.0},
      {"x2", "Off"},
      {"y2  (mV)", 500.0},
      {"DeltaX", "N/A"},
      {"DeltaY  (mV)", 250.0},
      {"1/DeltaX", "N/A"},
      {"Eye Width (Ratio)", 0.75},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    const json cell = under(column, r.label);
    ASSERT_FALSE(cell.is_null()) << json(texts).dump();
    if (r.value.is_number()) EXPECT_DOUBLE_EQ(cell.at("value").get<double>(), r.value.get<double>());
    else EXPECT_EQ(cell.at("value"), r.value);
  }
}

// The waveform and the chart over it, from B3, and the frequency of the markers' distance,
// which TDR mode leaves out: the instrument's mode comes through the server.
TEST_F(datatransfer_scripted_io_test, waveform_layout_and_the_markers_frequency_by_mode) {
  struct ModeCase {
    const char* mode;
    std::int32_t settings_mode;
    bool frequency;
  };
  const ModeCase cases[] = {{"OSC", 0, true}, {"TDR", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    gpibsim::InstrumentConfig config;
    config.mode = c.mode;
    config.left_module = "47354A";
    auto server = Connected(config);
    ASSERT_TRUE(server);
    io->answer(":MARK:X1P?", "1E-9");
    io->answer(":MARK:X2P?", "3E-9");
    io->answer(":MARK:XDEL?", "2E-9");
    transfer.settings.instrument_mode = c.settings_mode;
    transfer.put_startCell("B3");
    auto* tree = c.settings_mode == 0 ? transfer.settings.oscilloscope_annotations.get()
                                      : transfer.settings.tdr_annotations.get();
    select_items(tree, {{"Markers", {"Marker 1", "Marker 2", "Delta Measures"}}});
    ASSERT_EQ(run(server), com::S_OK) << last_error();
    EXPECT_TRUE(ui.messages().empty());
    now.value += 1.0 / 86400;
  }

  const json sheets = saved();
  ASSERT_EQ(sheets.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& c = cases[1 - i];  // the later transfer's sheet comes first
    SCOPED_TRACE(c.mode);
    const json& cells = sheets[i].at("cells");
    // Time in B, data in C: headings in row 3, the 16 points in rows 4 to 19.
    for (const char* heading : {"B3", "C3"}) EXPECT_TRUE(cells.at(heading).at("value").is_string()) << heading;
    for (const char* value : {"B4", "C4", "B19", "C19"}) EXPECT_TRUE(cells.at(value).at("value").is_number()) << value;
    EXPECT_FALSE(cells.contains("B20"));
    ASSERT_EQ(sheets[i].at("charts").size(), 1u);
    const json& series = sheets[i].at("charts")[0].at("series")[0];
    EXPECT_EQ(series.at("x"), fmt::format("'{}'!$B$4:$B$19", sheets[i].at("name").get<std::string>()));
    const auto column = column_of(cells, "D");
    EXPECT_DOUBLE_EQ(under(column, "DeltaX  (nS)").at("value").get<double>(), 2.0);
    const json frequency = under(column, "1/DeltaX  (MHz)");
    if (c.frequency) EXPECT_DOUBLE_EQ(frequency.at("value").get<double>(), 500.0);
    else EXPECT_TRUE(frequency.is_null() && under(column, "1/DeltaX").is_null()) << json(texts_of(column)).dump();
  }
}

// With the histogram off the instrument has no data for any of its measurements, in its own
// reply format: every row says so, with no units asked for.
TEST_F(datatransfer_scripted_io_test, histogram_off_gives_no_data_in_every_row) {
  const std::vector<std::string> rows{
      "Mean", "Median", "Hits", "Standard Deviation", "Mean += 1SD", "Mean += 2SD", "Mean += 3SD", "Peak", "P-P"};
  gpibsim::InstrumentConfig config;
  config.mode = "EYE";
  auto server = Connected(config);
  ASSERT_TRUE(server);
  transfer.settings.instrument_mode = 1;
  transfer.put_startCell("A1");
  select_items(transfer.settings.eye_mask_annotations.get(), {{"Histogram Measures", rows}});
  ASSERT_EQ(run(server), com::S_OK) << last_error();
  const auto column = column_of(saved()[0].at("cells"), "A");
  for (const auto& row : rows) {
    const json cell = under(column, row);
    EXPECT_EQ(cell.is_null() ? cell : cell.at("value"), "No data") << row;
  }
  for (const auto& written : io->writes()) EXPECT_FALSE(written.starts_with(":HIST:AXIS?")) << written;
}

// An instrument that stops answering ends the transfer with the I/O component's failure,
// through the server's automation entries; what was written before stays in the workbook.
TEST_F(datatransfer_scripted_io_test, a_reply_that_never_comes_ends_the_transfer_and_keeps_what_was_written) {
  gpibsim::InstrumentConfig config;
  config.mode = "EYE";
  auto server = Connected(config);
  ASSERT_TRUE(server);
  io->answer(":MEAS:CGR:ZLEVEL?", "0.125");
  io->silence(":MEAS:CGR:EHE?");
  transfer.settings.instrument_mode = 1;
  transfer.put_startCell("A1");
  select_items(transfer.settings.eye_mask_annotations.get(),
               {{"Amplitude Measures", {"Zero Level", "Eye Height", "Eye Amplitude"}}});
  // The measurement's entry reports its own failure above the component's.
  EXPECT_EQ(run(server), com::E_FAIL);
  const std::string description = last_error();
  EXPECT_NE(description.find("Timeout occurred"), std::string::npos) << description;
  EXPECT_NE(description.find("method failed."), std::string::npos) << description;
  const auto column = column_of(saved()[0].at("cells"), "A");
  EXPECT_EQ(texts_of(column), (std::vector<std::string>{"Amplitude Measures ( Chn 1 )", "Zero Level (mV)"}));
  EXPECT_DOUBLE_EQ(under(column, "Zero Level (mV)").at("value").get<double>(), 125.0);
}

// A disabled group writes nothing and asks the instrument nothing; an enabled group whose
// children are all disabled writes its heading alone.
TEST_F(datatransfer_scripted_io_test, only_enabled_groups_and_items_reach_the_sheet_and_the_instrument) {
  auto server = Connected({});
  ASSERT_TRUE(server);
  select_items(transfer.settings.oscilloscope_annotations.get(), {{"Markers", {}}});
  transfer.put_startCell("B3");
  ASSERT_EQ(run(server), com::S_OK) << last_error();
  EXPECT_EQ(texts_of(column_of(saved()[0].at("cells"), "D")), (std::vector<std::string>{"Markers"}));
  for (const auto& written : io->writes()) {
    EXPECT_FALSE(written.starts_with(":MARK")) << written;
    EXPECT_FALSE(written.starts_with(":MEAS")) << written;
  }
}

// Settings made for another mode than the instrument's: the user is told, and the transfer
// still writes the settings' items.
TEST_F(datatransfer_scripted_io_test, a_changed_mode_is_reported_and_the_transfer_still_writes) {
  auto server = Connected({});
  ASSERT_TRUE(server);
  ui.answer(forms::Answer::OK);
  transfer.settings.instrument_mode = 1;
  transfer.put_startCell("A1");
  select_items(transfer.settings.eye_mask_annotations.get(), {{"General Information", {"Instrument Mode"}}});
  ASSERT_EQ(run(server), com::S_OK) << last_error();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "error, mode has changed");
  const json sheets = saved();
  EXPECT_EQ(sheets[0].at("name"), "Dec 13, 2026 3h 4m 5s");
  EXPECT_EQ(texts_of(column_of(sheets[0].at("cells"), "A")),
            (std::vector<std::string>{"General Information", "Eye/Mask Mode"}));
}

}  // namespace
