// One transfer as the toolbar makes it: the server library created by ProgID from the class
// registry, connected to the simulated 47310 through the GPIB component, reached late-bound
// by the transfer; the sheet is the recording one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "control/datatransfer.h"
#include "control/office_spreadsheet.h"
#include "control/temppicturefile.h"
#include "control/testing/recording_spreadsheet.h"
#include "forms/testing.h"
#include "office/addins.h"
#include "office/spreadsheet.h"
#include "simulated_bus.h"

namespace {

using com::Variant;
using control::testing::RecordingSpreadsheet;

// 7: an oscilloscope with channels 1 and 2 on; 8: the same in eye/mask mode.
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "model": "47310B", "mode": "OSC", "channels": [1, 2], "points": 512},
  {"pad": 8, "model": "47310B", "mode": "EYE", "channels": [1], "points": 512}]}]})";

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

class datatransfer_gpib_test : public ::testing::Test {
 protected:
  // Runs once for all tests: the simulated bus from kBus is installed first so that later Connect
  // calls find pads 7 and 8, then the server library is loaded and registered so that com::create
  // can make it by ProgID.
  static void SetUpTestSuite() {
    server::test::install_simulated_bus(kBus);
    auto module = com::Module::load(ORMELIN_ZDX_SERVER_LIBRARY);
    ASSERT_TRUE(module);
    ASSERT_EQ(module->register_server(), com::S_OK) << description();
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void; on failure it returns an empty pointer, which each test then checks with ASSERT_TRUE.
  static com::Ptr<com::IDispatch> Connected(int address) {
    auto server = com::create<com::IDispatch>("QorOrmelinZDXServer.QorOrmelinZDXServer");
    EXPECT_TRUE(server) << description();
    if (!server) return {};
    // The address becomes a resource string, e.g. 7 gives "GPIB0::7::INSTR", the oscilloscope
    // device of kBus.
    EXPECT_TRUE(com::call_method(server->get(), "Connect", {fmt::format("GPIB0::{}::INSTR", address)}))
        << description();
    return *server;
  }

  // The fixed clock that the transfer is given decides the new sheet's name, so tests can compare
  // it exactly.
  com::Date now = com::Date::from_civil({2026, 12, 13, 0, 5, 9}).value();
  control::DataTransfer transfer{[this] { return now; }};
  RecordingSpreadsheet sheet;
  forms::TestUi ui;
};

TEST_F(datatransfer_gpib_test, oscilloscope_transfer_of_every_default_item) {
  auto server = Connected(7);
  ASSERT_TRUE(server);
  transfer.settings.channel = 1;
  transfer.put_startCell("B3");
  ASSERT_EQ(transfer.DoDataTransfer(sheet, server.get(), ui), com::S_OK) << description();

  // The name comes from the clock: 2026-12-13 00:05:09 reads "Dec 13, 2026 0h 5m 9s", with hours,
  // minutes and seconds unpadded.
  EXPECT_EQ(sheet.active().name, "Dec 13, 2026 0h 5m 9s");
  // The waveform: headings in row 3, 512 points from row 4 on.
  EXPECT_TRUE(sheet.value("B3").is_text());
  EXPECT_TRUE(sheet.value("C3").is_text());
  // With 512 points starting in row 4, the last point lands in row 4 + 512 - 1 = 515, so row 516
  // must stay empty.
  EXPECT_EQ(sheet.value("B515").type(), com::VarType::R8);
  EXPECT_EQ(sheet.value("C515").type(), com::VarType::R8);
  EXPECT_TRUE(sheet.value("B516").is_empty());
  ASSERT_EQ(sheet.active().charts.size(), 1u);
  // The chart's range is given as {row, column} pairs: row 4, column 2 (B) to row 515, column 3
  // (C), which covers the time and data points but not the headings.
  EXPECT_EQ(sheet.active().charts[0].source, (control::CellRange{{4, 2}, {515, 3}}));
  EXPECT_EQ(sheet.active().charts[0].title, "Ormelin ZDX (47310B)");
  // The measurements in D, every group of the default tree.
  EXPECT_EQ(sheet.value("D3"), Variant("General Information"));
  std::vector<std::string> headings;
  // Cells are keyed by (row, column), so column 4 is D; only bold cells are taken, which are the
  // group headings.
  for (const auto& [at, cell] : sheet.active().cells)
    if (at.second == 4 && cell.bold) headings.push_back(cell.value.to_text().value());
  EXPECT_EQ(headings, (std::vector<std::string>{"General Information", "Trace Configuration", "Time Measures ( Chn 1 )",
                                                "Amplitude Measures ( Chn 1 )", "Markers", "Histogram Measures"}));
  EXPECT_EQ(sheet.selected(), "B3");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(datatransfer_gpib_test, eye_mask_transfer_measures_in_the_start_column) {
  auto server = Connected(8);
  ASSERT_TRUE(server);
  // Mode 1 matches the device at pad 8, which runs in EYE mode, so no mode-change message is
  // expected.
  transfer.settings.instrument_mode = 1;
  transfer.settings.channel = 1;
  transfer.put_startCell("A1");
  ASSERT_EQ(transfer.DoDataTransfer(sheet, server.get(), ui), com::S_OK) << description();
  EXPECT_EQ(sheet.value("A1"), Variant("General Information"));
  // In eye/mask mode no waveform is written, so the measurements start in the start column itself
  // and no chart is made.
  EXPECT_TRUE(sheet.active().charts.empty());
  std::vector<std::string> headings;
  for (const auto& [at, cell] : sheet.active().cells)
    if (at.second == 1 && cell.bold) headings.push_back(cell.value.to_text().value());
  EXPECT_EQ(headings, (std::vector<std::string>{"General Information", "Trace Configuration", "Extinction Ratio",
                                                "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )", "Markers",
                                                "Histogram Measures", "Mask Test ( Chn 1 )"}));
}

// The screen picture as the server saves it, a Windows metafile, goes through the temporary
// file the transfer claims into a sheet of the office host's application at D2. A link
// planted under the file's name beforehand is not followed by the server's save.
TEST_F(datatransfer_gpib_test, eye_mask_screen_picture_reaches_the_workbook_and_a_planted_link_is_not_followed) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "datatransfer_gpib_test.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the new folder.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::optional<std::string> tmpdir;
  // The previous TMPDIR is kept, or noted as absent, so it can be restored or unset at the end.
  if (const char* was = std::getenv("TMPDIR")) tmpdir = was;
  ::setenv("TMPDIR", folder.c_str(), 1);
  const fs::path victim = folder / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path picture = control::temp_picture_file_name();
  // A link is created at the picture's name, pointing at victim.txt, before the server saves
  // anything.
  fs::create_symlink(victim, picture);

  auto server = Connected(8);
  ASSERT_TRUE(server);
  auto made = office::spreadsheet::create_application(
      com::make<office::AddIns>(office::HostKind::spreadsheet, folder / "addins"));
  com::Ptr<com::IDispatch> app(static_cast<com::IDispatch*>(made.get()));
  auto book = com::call_method(com::get_property(app.get(), "Workbooks").value().to_dispatch().value().get(), "Add");
  ASSERT_TRUE(book) << description();
  auto office_sheet = control::office_spreadsheet(app);
  transfer.settings.instrument_mode = 1;
  transfer.settings.channel = 1;
  transfer.settings.include_screen_shot = true;
  transfer.put_startCell("A1");
  // EXPECT rather than ASSERT lets the checks on the file and the workbook still run if the
  // transfer fails.
  EXPECT_EQ(transfer.DoDataTransfer(*office_sheet, server.get(), ui), com::S_OK) << description();

  std::ostringstream kept;
  kept << std::ifstream(victim).rdbuf();
  EXPECT_TRUE(kept.str() == "keep me") << "the file the link names was written";
  // symlink_status does not follow the link, so this checks that the link entry itself is gone,
  // not merely that its target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(picture)));
  auto out = com::get_property(app.get(), "ActiveSheet").value().to_dispatch().value();
  auto shapes = com::get_property(out.get(), "Shapes").value().to_dispatch().value();
  EXPECT_EQ(com::get_property(shapes.get(), "Count").value(), Variant(1));
  auto shape = com::get_property(shapes.get(), "Item", {1}).value().to_dispatch().value();
  auto d2 = com::get_property(out.get(), "Range", {"D2"}).value().to_dispatch().value();
  // Equal Left and Top with cell D2 show that the picture was placed at D2.
  EXPECT_EQ(com::get_property(shape.get(), "Left").value(), com::get_property(d2.get(), "Left").value());
  EXPECT_EQ(com::get_property(shape.get(), "Top").value(), com::get_property(d2.get(), "Top").value());
  auto book_object = book->to_dispatch().value();
  // Saving as .xlsx into the scratch folder shows that the workbook holding the picture can be
  // written.
  EXPECT_TRUE(com::call_method(book_object.get(), "SaveAs", {(folder / "eye.xlsx").string()})) << description();

  // The environment is put back before the folder is removed, so later tests do not get a TMPDIR
  // that no longer exists.
  if (tmpdir) ::setenv("TMPDIR", tmpdir->c_str(), 1);
  else ::unsetenv("TMPDIR");
  fs::remove_all(folder);
}

}  // namespace
