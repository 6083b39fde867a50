// One transfer as the toolbar makes it: the server library created by ProgID from the class
// registry, connected to the simulated 47310 through the GPIB component, reached late-bound
// by the transfer; the sheet is the recording one.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "control/datatransfer.h"
#include "control/testing/recording_spreadsheet.h"
#include "forms/testing.h"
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
  static void SetUpTestSuite() {
    server::test::install_simulated_bus(kBus);
    auto module = com::Module::load(ORMELIN_ZDX_SERVER_LIBRARY);
    ASSERT_TRUE(module);
    ASSERT_EQ(module->register_server(), com::S_OK) << description();
  }

  static com::Ptr<com::IDispatch> Connected(int address) {
    auto server = com::create<com::IDispatch>("QorOrmelinZDXServer.QorOrmelinZDXServer");
    EXPECT_TRUE(server) << description();
    if (!server) return {};
    EXPECT_TRUE(com::call_method(server->get(), "Connect", {fmt::format("GPIB0::{}::INSTR", address)}))
        << description();
    return *server;
  }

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

  EXPECT_EQ(sheet.active().name, "Dec 13, 2026 0h 5m 9s");
  // The waveform: headings in row 3, 512 points from row 4 on.
  EXPECT_TRUE(sheet.value("B3").is_text());
  EXPECT_TRUE(sheet.value("C3").is_text());
  EXPECT_EQ(sheet.value("B515").type(), com::VarType::R8);
  EXPECT_EQ(sheet.value("C515").type(), com::VarType::R8);
  EXPECT_TRUE(sheet.value("B516").is_empty());
  ASSERT_EQ(sheet.active().charts.size(), 1u);
  EXPECT_EQ(sheet.active().charts[0].source, (control::CellRange{{4, 2}, {515, 3}}));
  EXPECT_EQ(sheet.active().charts[0].title, "Ormelin ZDX (47310B)");
  // The measurements in D, every group of the default tree.
  EXPECT_EQ(sheet.value("D3"), Variant("General Information"));
  std::vector<std::string> headings;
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
  transfer.settings.instrument_mode = 1;
  transfer.settings.channel = 1;
  transfer.put_startCell("A1");
  ASSERT_EQ(transfer.DoDataTransfer(sheet, server.get(), ui), com::S_OK) << description();
  EXPECT_EQ(sheet.value("A1"), Variant("General Information"));
  EXPECT_TRUE(sheet.active().charts.empty());
  std::vector<std::string> headings;
  for (const auto& [at, cell] : sheet.active().cells)
    if (at.second == 1 && cell.bold) headings.push_back(cell.value.to_text().value());
  EXPECT_EQ(headings, (std::vector<std::string>{"General Information", "Trace Configuration", "Extinction Ratio",
                                                "Time Measures ( Chn 1 )", "Amplitude Measures ( Chn 1 )", "Markers",
                                                "Histogram Measures", "Mask Test ( Chn 1 )"}));
}

}  // namespace
