// zdx transfer as a user runs it: the built program on the simulated bus through the GPIB
// component, the workbook it saved read back by openpyxl and converted by LibreOffice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "office_fixture.h"
#include "registry_fixture.h"
#include "zdx_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zdx::test::Outcome;

const fs::path kProgram = ZDX_PROGRAM;

// 7: an oscilloscope with channels 1 and 2 on; 8: eye/mask mode with the mask test on; 9: an
// oscilloscope with the histogram on; 10: TDR/TDT mode with a TDR module on the left. Short
// records keep each transfer quick.
constexpr std::string_view kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "channels": [1, 2], "points": 64},
  {"pad": 8, "mode": "EYE", "mask_test": true, "points": 64},
  {"pad": 9, "histogram": true, "points": 64},
  {"pad": 10, "mode": "TDR", "left_module": "47354A", "points": 64}]}]})";
// The same oscilloscope, whose peak-to-peak reading (an item of "Amplitude Measures") finds
// nobody listening: the transfer stops there.
constexpr std::string_view kNoListenerOnVPP = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "channels": [1, 2], "points": 64, "faults": [{"match": ":MEAS:VPP?", "kind": "no_listener"}]}]}]})";

// These are the groups an oscilloscope transfer writes for channel 1 with the histogram off, in
// order. Markers comes last, after Amplitude Measures, whose VPP item is the one kNoListenerOnVPP
// makes fail.
const std::vector<std::string> kOscilloscopeGroups{
    "General Information", "Trace Configuration", "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )", "Markers"};

class transfer_test : public com::test::RegistryFixture {
 protected:
  Outcome zdx(const std::vector<std::string>& args) {
    return zdx::test::run_program(kProgram.string(), args, zdx::test::clean_environment(dir()), dir());
  }
  // zdx --sim transfer on the bus, with the options given.
  Outcome transfer(std::vector<std::string> options, std::string_view bus = kBus) {
    // Each call rewrites bus.json, so a test may swap buses between runs. The given options follow
    // the command word.
    auto config = dir() / "bus.json";
    std::ofstream(config) << bus;
    std::vector<std::string> args{"--sim", "--sim-config", config.string(), "transfer"};
    args.insert(args.end(), options.begin(), options.end());
    return zdx(args);
  }
  json read_back(const fs::path& book) {
    // A failed dump yields an empty object, so the checks that follow fail on their own instead of
    // parse throwing.
    auto [status, out] = office::testing::run_reader("dump", book);
    EXPECT_EQ(status, 0) << out;
    return status == 0 ? json::parse(out) : json::object();
  }
  std::string book() const { return (dir() / "book.xlsx").string(); }
};

// A sheet name is a month abbreviation, a day, a comma and a four-digit year. Then come hours 0 to
// 23 and minutes and seconds 0 to 59, each without a leading zero and followed by h, m or s.
bool is_transfer_name(const std::string& name) {
  static const std::regex format(
      R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9]\d?, \d{4} (1?\d|2[0-3])h [1-5]?\dm [1-5]?\ds)");
  return std::regex_match(name, format);
}

std::string file_bytes(const fs::path& path) { return office::testing::read_file(path); }

TEST_F(transfer_test, start_cell_b3_is_read_back_by_openpyxl_and_rendered_by_libreoffice) {
  auto run = transfer({"--json", "--start-cell", "B3", "-o", book()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto printed = json::parse(run.out);
  const std::string sheet = printed["sheet"];
  EXPECT_TRUE(is_transfer_name(sheet)) << sheet;
  EXPECT_EQ(printed["workbook"], book());
  // Each device records 64 points. From B3 the headings take row 3 and the values rows 4 to 67.
  EXPECT_EQ(printed["waveform"], (json{{"range", "B3:C67"}, {"points", 64}}));
  // The measurements start on the start row, in the column after the waveform's two.
  EXPECT_TRUE(printed["measurements"]["range"].get<std::string>().starts_with("D3:"));
  EXPECT_EQ(printed["measurements"]["groups"], kOscilloscopeGroups);
  EXPECT_EQ(printed["chart"], true);

  auto saved = read_back(book());
  ASSERT_EQ(saved["sheets"].size(), 2u);  // the transfer's, before the new workbook's "Sheet1"
  EXPECT_EQ(saved["active"], sheet);
  const auto& out = saved["sheets"][0];
  EXPECT_EQ(out["name"], sheet);
  const auto& cells = out["cells"];
  // Time in B and data in C: headings in row 3, values from row 4 to 3 + points.
  EXPECT_EQ(cells["B3"]["value"], "Time");
  EXPECT_EQ(cells["C3"]["value"], "Chan1");
  EXPECT_TRUE(cells["B4"]["value"].is_number());
  EXPECT_TRUE(cells["C67"]["value"].is_number());
  // Nothing is written below the last point or to the left of the start cell.
  EXPECT_FALSE(cells.contains("B68"));
  EXPECT_FALSE(cells.contains("A3"));
  // Without --scientific the numbers keep the General format.
  EXPECT_EQ(cells["B4"]["number_format"], "General");
  // The measurements from D3 down.
  EXPECT_EQ(cells["D3"]["value"], "General Information");
  EXPECT_TRUE(cells["D3"]["bold"]);
  // The scatter chart over the values without their headings.
  ASSERT_EQ(out["charts"].size(), 1u);
  const auto& chart = out["charts"][0];
  EXPECT_EQ(chart["type"], "scatterChart");
  EXPECT_EQ(chart["title"], "Ormelin ZDX (47310B)");
  ASSERT_EQ(chart["series"].size(), 1u);
  // Both series use absolute references that skip the heading row.
  EXPECT_TRUE(chart["series"][0]["x"].get<std::string>().ends_with("!$B$4:$B$67")) << chart["series"][0]["x"];
  EXPECT_TRUE(chart["series"][0]["y"].get<std::string>().ends_with("!$C$4:$C$67")) << chart["series"][0]["y"];

  // run_soffice converts the book to PDF in the test folder, and pdftotext then reads its text.
  ASSERT_EQ(office::testing::run_soffice("pdf", book(), dir()), 0);
  // The chart's title is drawn only with the chart.
  auto [status, text] = office::testing::run_command("pdftotext '" + (dir() / "book.pdf").string() + "' -");
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("Ormelin ZDX (47310B)"), std::string::npos) << text.substr(0, 400);
}

TEST_F(transfer_test, options_record_what_the_dialog_would) {
  // Eye mode adds Extinction Ratio and Mask Test to the oscilloscope's groups.
  const std::vector<std::string> eye_groups{
      "General Information",     "Trace Configuration",          "Extinction Ratio",
      "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )", "Markers",
      "Mask Test ( Chn 1 )"};
  // Pad 7 has the histogram off, so Histogram Measures is left out in every case but pad 9's.
  // --scientific switches the numbers to 0.00E+00, and --response picks a TDR source whose groups
  // say Resp. The eye case has no waveform, so its number format goes unchecked.
  struct Case {
    std::vector<std::string> options;
    std::string source;
    json waveform;  // its range, or null
    std::string measurements_from;
    std::vector<std::string> groups;
    std::vector<std::string> left_out;
    std::string number_format;  // of the first number written, A2 or B4
  } cases[] = {
      {{}, "Channel 1", "A1:B65", "C1:", kOscilloscopeGroups, {"Histogram Measures"}, "General"},
      {{"--channel", "2", "--scientific"},
       "Channel 2",
       "A1:B65",
       "C1:",
       {"General Information", "Trace Configuration", "Time Measures ( Chn 2 )", "Amplitude Measures ( Chn 2 )",
        "Markers"},
       {"Histogram Measures"},
       "0.00E+00"},
      // A group off, then one of its items on again: the group is written with that item.
      {{"--disable", "Markers", "--disable", "Time Measures", "--enable", "Time Measures/Rise Time", "--disable",
        "General Information/Mainframe"},
       "Channel 1",
       "A1:B65",
       "C1:",
       {"General Information", "Trace Configuration", "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )"},
       {"Histogram Measures"},
       "General"},
      // Every item of a group off leaves the group out; an option chooses its item's variant.
      {{"--disable", "General Information", "--disable", "Trace Configuration/Horizontal Scaling", "--disable",
        "Trace Configuration/Vertical Scaling", "--disable", "Time Measures", "--disable", "Markers", "--disable",
        "Amplitude Measures", "--enable", "Amplitude Measures/AC V RMS/Single Cycle"},
       "Channel 1",
       "A1:B65",
       "C1:",
       {"Amplitude Measures ( Chn 1 )"},
       {"Histogram Measures"},
       "General"},
      {{"-r", "GPIB0::9::INSTR", "--start-cell", "B3"},
       "Channel 1",
       "B3:C67",
       "D3:",
       {"General Information", "Trace Configuration", "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )",
        "Markers", "Histogram Measures"},
       {},
       "General"},
      {{"-r", "GPIB0::10::INSTR", "--response", "1"},
       "Response 1",
       "A1:B65",
       "C1:",
       {"General Information", "Trace Configuration", "TDR Setup", "Time Measures ( Resp 1 )", "Markers"},
       {"Histogram Measures"},
       "General"},
      // Eye/mask mode: no waveform, the measurements from the start cell.
      {{"-r", "GPIB0::8::INSTR", "--screenshot"}, "Channel 1", nullptr, "A1:", eye_groups, {"Histogram Measures"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    // Each case starts without the file, and removing a missing file is no error.
    fs::remove(book());
    auto options = c.options;
    options.insert(options.end(), {"--json", "-o", book()});
    auto run = transfer(options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto printed = json::parse(run.out);
    EXPECT_EQ(printed["source"], c.source);
    // Where no waveform is expected both sides are null, so only non-null ranges are compared with
    // the printed one.
    EXPECT_EQ(c.waveform.is_null() ? json(nullptr) : json(printed["waveform"]["range"]), c.waveform);
    EXPECT_TRUE(printed["measurements"]["range"].get<std::string>().starts_with(c.measurements_from))
        << printed["measurements"];
    EXPECT_EQ(printed["measurements"]["groups"], c.groups);
    EXPECT_EQ(printed["left_out"], c.left_out);
    // Without a waveform there is no first number to read back.
    if (c.waveform.is_null()) continue;
    auto cells = read_back(book())["sheets"][0]["cells"];
    // The first value sits one row under the headings: A2 from A1, B4 from B3.
    const std::string first_value = printed["start_cell"] == "B3" ? "B4" : "A2";
    EXPECT_EQ(cells[first_value]["number_format"], c.number_format);
  }
}

TEST_F(transfer_test, the_eye_mask_screen_picture_lands_beside_the_measurements) {
  auto run = transfer({"-r", "GPIB0::8::INSTR", "--screenshot", "--json", "-o", book()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(json::parse(run.out)["picture"], true);
  // The server's screen picture is a metafile, which openpyxl does not read: the package
  // holds it as it is, drawn from D2 (column 3, row 1, counted from 0).
  std::string drawing;
  bool metafile = false;
  // read_zip gives each part of the package with its bytes, so the metafile and the drawing are
  // found by their names.
  for (const auto& [name, bytes] : office::testing::read_zip(book())) {
    if (name.starts_with("xl/media/") && name.ends_with(".wmf")) metafile = true;
    if (name.starts_with("xl/drawings/drawing") && name.ends_with(".xml")) drawing = bytes;
  }
  EXPECT_TRUE(metafile);
  EXPECT_NE(drawing.find("<xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"),
            std::string::npos)
      << drawing;
}

TEST_F(transfer_test, each_run_adds_a_sheet_and_keeps_the_others) {
  // Without -o the workbook is zdx-data.xlsx in the working folder.
  auto first = transfer({"--json"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const auto file = dir() / "zdx-data.xlsx";
  EXPECT_EQ(json::parse(first.out)["workbook"], file.string());
  // A new workbook holds the transfer's sheet and Sheet1.
  auto before = read_back(file);
  ASSERT_EQ(before["sheets"].size(), 2u);
  // Two more at once: one of them would fall in the second of the sheet before, and waits
  // for the next one.
  std::vector<std::string> names{json::parse(first.out)["sheet"]};
  // Each new sheet goes first, so the names are kept newest first to match the order of the
  // sheets.
  for (int run = 0; run < 2; ++run) {
    auto next = transfer({"--json"});
    ASSERT_EQ(next.exit_code, 0) << next.err;
    names.insert(names.begin(), json::parse(next.out)["sheet"].get<std::string>());
  }
  auto after = read_back(file);
  ASSERT_EQ(after["sheets"].size(), 4u);
  // The last run's sheet is the active one.
  EXPECT_EQ(after["active"], names[0]);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(after["sheets"][i]["name"], names[i]);
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  // The first run's sheet comes through two later saves unchanged.
  EXPECT_EQ(after["sheets"][2], before["sheets"][0]);
  EXPECT_EQ(after["sheets"][3]["name"], "Sheet1");
}

TEST_F(transfer_test, a_failed_transfer_keeps_what_it_wrote_saved) {
  // A good run comes first, and its sheet must survive the failing runs.
  ASSERT_EQ(transfer({"-o", book()}).exit_code, 0);
  auto kept = read_back(book())["sheets"][0];
  for (bool as_json : {false, true}) {
    SCOPED_TRACE(as_json ? "json" : "text");
    std::vector<std::string> options{"--start-cell", "B3", "-o", book()};
    if (as_json) options.push_back("--json");
    // Both runs start at B3 on the bus whose VPP query fails.
    auto run = transfer(options, kNoListenerOnVPP);
    EXPECT_EQ(run.exit_code, 1);
    const std::vector<std::string> layers{"The transfer stopped; what it wrote is saved in \"" + book() + "\".",
                                          "CCore47310::VPP method failed."};
    // Each description line goes to standard error, indented by two spaces.
    for (const auto& line : layers) EXPECT_NE(run.err.find("  " + line + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zdx transfer: failed with 0x80004005"), std::string::npos) << run.err;
    // With --json the first description line also goes to standard output; without it, standard
    // output stays empty.
    if (as_json) EXPECT_EQ(json::parse(run.out)["error"]["description"][0], layers[0]);
    else EXPECT_EQ(run.out, "");
  }
  auto saved = read_back(book());
  // The workbook holds one sheet per failed run, the good run's sheet and Sheet1.
  ASSERT_EQ(saved["sheets"].size(), 4u);
  // The good sheet is now third, behind the sheets of the two failed runs.
  EXPECT_EQ(saved["sheets"][2], kept);
  // What the stopped transfer wrote: the waveform and the items up to the failing one.
  const auto& partial = saved["sheets"][0];
  EXPECT_TRUE(is_transfer_name(partial["name"]));
  EXPECT_EQ(partial["cells"]["B3"]["value"], "Time");
  EXPECT_TRUE(partial["cells"]["C67"]["value"].is_number());
  std::vector<std::string> headings;
  // Bold cells are the group headings. A JSON object lists cells by sorted address, not by row, so
  // both sides are sorted before they are compared.
  for (const auto& [at, cell] : partial["cells"].items())
    if (cell["bold"]) headings.push_back(cell["value"]);
  // Every group but Markers is expected: the failing Amplitude Measures group still got its
  // heading.
  std::vector<std::string> before_the_failure(kOscilloscopeGroups.begin(), kOscilloscopeGroups.end() - 1);
  std::ranges::sort(headings);
  std::ranges::sort(before_the_failure);
  EXPECT_EQ(headings, before_the_failure);
  // A stopped transfer draws no chart.
  EXPECT_TRUE(partial["charts"].empty());
}

TEST_F(transfer_test, refuses_what_is_no_workbook_and_leaves_it_as_it_is) {
  const auto text = dir() / "notes.xlsx";
  office::testing::write_file(text, "not a workbook\n");
  const auto empty = dir() / "empty.xlsx";
  office::testing::write_file(empty, "");
  const auto zip = dir() / "other.xlsx";
  office::testing::write_zip(zip, {{"readme.txt", "a zip, but no workbook"}});
  const auto folder = dir() / "folder.xlsx";
  fs::create_directory(folder);
  const auto fifo = dir() / "fifo.xlsx";
  // A FIFO at the output path is one of the refused files.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    std::string says;
  } cases[] = {
      {text, "Cannot open the workbook"}, {empty, "Cannot open the workbook"},
      {zip, "Cannot open the workbook"},  {folder, "is not a regular file"},
      {fifo, "is not a regular file"},    {dir() / "missing" / "book.xlsx", "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // Only a regular file is read, since opening a FIFO for reading would wait for a writer.
    const bool regular = fs::is_regular_file(c.file);
    const auto bytes = regular ? file_bytes(c.file) : std::string();
    auto run = transfer({"-o", c.file.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    if (regular) {
      // A refused file keeps its bytes.
      EXPECT_EQ(file_bytes(c.file), bytes);
    }
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The missing folder is not created either.
  EXPECT_FALSE(fs::exists(dir() / "missing"));
}

TEST_F(transfer_test, bad_choices_exit_2_and_failures_before_writing_create_nothing) {
  // Usage errors exit 2 and failures exit 1, and in every case no workbook is created. Channel 3
  // is off because pad 7 switches on only channels 1 and 2, and no device sits at pad 20.
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string says;
  } cases[] = {
      {{"--channel", "1", "--response", "1"}, 2, "--channel and --response each choose the source"},
      {{"--start-cell", "ZZ"}, 2, "--start-cell needs a cell address from A1 to XFD1048576, such as B3, not \"ZZ\""},
      {{"--start-cell", "B3:C4"}, 2, "--start-cell needs a cell address"},
      {{"--enable", ""}, 2, "--enable needs an item path"},
      {{"--enable", "Time Measures/Eye Width"},
       2,
       "--enable \"Time Measures/Eye Width\": no such group, item or option in osc mode; zdx items --mode osc lists "
       "them"},
      {{"--response", "1"}, 2, "--response names a TDR response; the instrument is in osc mode"},
      {{"--mode", "eye"}, 2, "option --mode does not apply to transfer"},
      {{"--channel", "3"}, 1, "Channel 3 is switched off on the instrument."},
      {{"-r", "GPIB0::20::INSTR"}, 1, "zdx transfer: failed with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    auto options = c.options;
    options.insert(options.end(), {"-o", book()});
    auto run = transfer(options);
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(book()));
  }
}

TEST_F(transfer_test, help_names_every_option) {
  auto run = zdx({"transfer", "--help"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Each option must appear in the help with its argument as written here.
  for (const auto* option : {"-o, --output FILE", "--start-cell CELL", "--channel N", "--response N", "--enable PATH",
                             "--disable PATH", "--no-chart", "--scientific", "--screenshot", "--sim"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  // The top-level help lists transfer as an indented command.
  EXPECT_NE(zdx({"--help"}).out.find("  transfer "), std::string::npos);
}

}  // namespace
