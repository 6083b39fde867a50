/*
 * Tests writing annotation groups into a spreadsheet. Each test scripts answers on a fake
 * instrument server, runs write_group_items for one group, and compares the text of column A with
 * the rows the items should write. The fixture keeps the server, the writer and the marker flags
 * between runs, so a test can call run more than once and have its rows follow on. reset starts a
 * new sheet and writer. Cases cover unit scaling, the no-data value, options that choose query
 * codes, module and stimulus lines, markers and deltas, trace scaling, and the failure that ends a
 * group.
 */
#include "control/annotationitems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/testing/recording_spreadsheet.h"
#include "control/testing/scripted_server.h"
#include "control/transferfailure.h"

namespace {

using com::Variant;
using control::AnnotationNode;
using control::InstrumentMode;
using control::kNoData;
using control::testing::RecordingSpreadsheet;
using control::testing::ScriptedServer;

const std::string kMu(control::kMicro);

AnnotationNode leaf(std::string name, bool enabled = true) {
  return AnnotationNode{std::move(name), enabled, false, {}};
}
AnnotationNode node(std::string name, std::vector<AnnotationNode> children, bool enabled = true) {
  return AnnotationNode{std::move(name), enabled, true, std::move(children)};
}

// Only the channel is set; each test changes other settings where its case needs them.
control::ItemSettings channel_1() {
  control::ItemSettings s;
  s.channel = 1;
  return s;
}

// Runs a group's items in column A from row 1 and reads back what they wrote.
class annotationitems_test : public ::testing::Test {
 protected:
  void run(const AnnotationNode& group) {
    // The writer is made on first use, starting at A1 with the current scientific flag, so a test
    // must set scientific before its first run.
    if (!writer) writer.emplace(sheet, control::CellIndex{1, 1}, scientific);
    control::ItemContext context{*writer, client, settings, markers};
    control::write_group_items(context, group);
    // Markers are copied back so that marker state from one run reaches the next.
    markers = context.markers;
  }
  // A new sheet, written from A1 again.
  void reset() {
    sheet = RecordingSpreadsheet();
    writer.reset();
  }
  void run(const std::string& group, std::vector<AnnotationNode> items) { run(node(group, std::move(items))); }

  // Every non-empty cell of column A in row order, numbers as automation writes them.
  std::vector<std::string> written() const {
    std::vector<std::string> out;
    for (const auto& [at, cell] : sheet.active().cells) {
      // at.second is the column, so only column A is kept.
      if (at.second != 1) continue;
      auto text = cell.value.to_text();
      if (text && !text->empty()) out.push_back(*text);
    }
    return out;
  }

  RecordingSpreadsheet sheet;
  ScriptedServer server;
  control::ServerClient client{server.object()};
  std::optional<control::TransferWriter> writer;
  bool scientific = false;
  control::ItemSettings settings = channel_1();
  control::MarkerFlags markers;
};

// 2.5e-9 is below 1, 1e-3 and 1e-6 but reaches 1e-9, so it is multiplied by 1e9 to 2.5 in nS.
// 9.9999E+37 is at least 1, so it keeps the base seconds step. Only the exact kNoData gives N/A,
// and its label has no units.
TEST_F(annotationitems_test, measurements_scale_and_report_no_data_only_for_the_exact_value) {
  struct Case {
    double reading;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {2.5e-9, {"Rise Time (nS)", "2.5"}},
      {kNoData, {"Rise Time", "N/A"}},
      {9.9999E+37, {"Rise Time (Sec)", "9.9999E+37"}},
  };
  for (const auto& c : cases) {
    reset();
    server.answer("Measure.Time.RiseTime", Variant(c.reading));
    run("Time Measures", {leaf("Rise Time")});
    EXPECT_EQ(written(), c.cells) << c.reading;
  }
  EXPECT_EQ(server.inputs_of("Measure.Time.RiseTime"), (std::vector<Variant>{Variant(1), Variant(0)}));
}

// The disabled item and the name with no handler write nothing, and the disabled one is never
// queried. Period 1e-3 reaches the milli step: 1e-3 × 1e3 = 1 in mS.
TEST_F(annotationitems_test, disabled_and_unknown_children_are_skipped) {
  server.answer("Measure.Time.Period", Variant(1e-3));
  run("Time Measures", {leaf("Rise Time", false), leaf("No Such Item"), leaf("Period")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Period (mS)", "1"}));
  EXPECT_FALSE(server.called("Measure.Time.RiseTime"));
}

// A "Not Present" model gives None on both lines, and the serial number of that module is not
// asked for.
TEST_F(annotationitems_test, a_module_that_is_not_present_has_no_model_and_no_serial_number) {
  server.answer("Utilities.RightModuleModel", Variant("Not Present"));
  server.answer("Utilities.LeftModuleModel", Variant("83484A"));
  server.answer("Utilities.LeftModuleSerialNumber", Variant("US123"));
  run("General Information", {leaf("Right Module"), leaf("Left Module")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Right Module", "Model: None", "Serial Number: None", "Left Module",
                                                 "Model: 83484A", "Serial Number: US123"}));
  EXPECT_FALSE(server.called("Utilities.RightModuleSerialNumber"));
  // Text lines take one row each and two after the last.
  EXPECT_EQ(sheet.value("A5"), Variant("Left Module"));
  // Left Module fills rows 5 to 7, so the next write is two rows on, at 7 + 2 = 9.
  EXPECT_EQ(writer->row(), 9);
}

TEST_F(annotationitems_test, general_information_lines) {
  server.answer("Utilities.InstrumentManufacturer", Variant("Tessen"));
  server.answer("Utilities.InstrumentModel", Variant("47310"));
  server.answer("Utilities.InstrumentFirmwareVersion", Variant("A.02"));
  server.answer("Utilities.InstrumentSerialNumber", Variant("SG42"));
  // Instrument Mode and Date/Time come from the settings; the server has no answers scripted for
  // them.
  settings.mode = InstrumentMode::eye;
  // Expected as a month abbreviation, day and year, then hours, minutes and seconds with h/m/s
  // suffixes and no zero padding (5m, 9s).
  settings.measurement_time = com::Date::from_civil({2002, 9, 30, 23, 5, 9}).value();
  run("General Information", {leaf("Mainframe"), leaf("Instrument Mode"), leaf("Date/Time")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Tessen", "Ormelin ZDX 47310", "Version:  A.02", "Serial Number: SG42",
                                                 "Eye/Mask Mode", "Sep 30, 2002 23h 5m 9s"}));
}

// X1 answering kNoData turns marker 1 Off. With a marker off, DeltaX and 1/DeltaX are N/A and
// DeltaX is never queried. Y1 0.5 V is at least 1e-3, so it becomes 500 mV. Y-unit labels carry
// two spaces before the bracket.
TEST_F(annotationitems_test, a_marker_without_a_reading_is_off_and_takes_the_deltas_with_it) {
  server.answer("Measure.Marker.MarkerSource1", Variant("CHAN2"));
  server.answer("Measure.Marker.X1", Variant(kNoData));
  server.answer("Measure.Marker.Y1", Variant(0.5));
  server.answer("Measure.Marker.X2", Variant(3e-9));
  server.answer("Measure.Marker.Y2", Variant(0.25));
  server.answer("Measure.Marker.DeltaY", Variant(-0.25));
  server.answer("Utilities.WaveformXUnits", Variant("SECOND"));
  server.answer("Utilities.WaveformYUnits", Variant("VOLT"));
  run("Markers", {leaf("Marker 1"), leaf("Marker 2"), leaf("Delta Measures")});
  EXPECT_EQ(written(), (std::vector<std::string>{"x1", "Off", "y1  (mV)", "500", "x2  (nS)", "3", "y2  (mV)", "250",
                                                 "DeltaX", "N/A", "DeltaY  (mV)", "-250", "1/DeltaX", "N/A"}));
  EXPECT_EQ(server.inputs_of("Utilities.setSource"), (std::vector<Variant>{Variant("")}));
  EXPECT_FALSE(server.called("Measure.Marker.DeltaX"));
}

// DeltaX 2e-9 s gives 1/DeltaX = 5e8 Hz; the large family divides by 1e6 to give 500 MHz.
TEST_F(annotationitems_test, delta_x_in_seconds_gives_its_frequency_except_in_tdr_mode) {
  server.answer("Measure.Marker.DeltaX", Variant(2e-9));
  server.answer("Measure.Marker.DeltaY", Variant(0.1));
  server.answer("Utilities.WaveformXUnits", Variant("SECOND"));
  server.answer("Utilities.WaveformYUnits", Variant("VOLT"));
  run("Markers", {leaf("Delta Measures")});
  EXPECT_EQ(written(),
            (std::vector<std::string>{"DeltaX  (nS)", "2", "DeltaY  (mV)", "100", "1/DeltaX  (MHz)", "500"}));

  reset();
  // With the instrument in TDR mode, which this GetInstrumentMode answer selects, the 1/DeltaX row
  // is left out.
  server.answer("GetInstrumentMode", Variant(2));
  run("Markers", {leaf("Delta Measures")});
  EXPECT_EQ(written(), (std::vector<std::string>{"DeltaX  (nS)", "2", "DeltaY  (mV)", "100"}));
}

// A DeltaX of zero gives no frequency, so the last pair still has its label but N/A as its value.
TEST_F(annotationitems_test, a_delta_x_of_zero_has_no_frequency) {
  server.answer("Measure.Marker.DeltaX", Variant(0.0));
  server.answer("Utilities.WaveformXUnits", Variant("SECOND"));
  run("Markers", {leaf("Delta Measures")});
  auto cells = written();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[4], "1/DeltaX");
  EXPECT_EQ(cells[5], "N/A");
}

// Each enabled option writes its own row, with a label taken from the option (Decib gives Dec). It
// queries the ratio again with the option's code as the second input.
TEST_F(annotationitems_test, extinction_ratio_writes_a_row_per_enabled_option) {
  server.answer("Measure.ExtinctionRatio", Variant(12.5));
  run("Extinction Ratio", {leaf("Ratio"), leaf("Decib"), leaf("%")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Extinction Ratio (Ratio)", "12.5", "Extinction Ratio (Dec)", "12.5",
                                                 "Extinction Ratio (%)", "12.5"}));
  std::vector<std::string> codes;
  for (const auto& call : server.calls())
    if (call.path == "Measure.ExtinctionRatio") codes.push_back(call.inputs.at(1).to_text().value());
  EXPECT_EQ(codes, (std::vector<std::string>{"RAT", "DEC", "PERC"}));
}

// With several options on, the last enabled one decides. Ratio writes the raw value. Time scales
// 4e-11, which is below 1e-9, by 1e12 to 40 pS. No enabled option sends an empty code and writes
// empty brackets.
TEST_F(annotationitems_test, option_items_use_the_last_enabled_option) {
  struct Case {
    std::vector<AnnotationNode> options;
    std::string code;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {{leaf("Time"), leaf("Ratio")}, "RAT", {"Eye Width (Ratio)", "4E-11"}},
      {{leaf("Time"), leaf("Ratio", false)}, "TIME", {"Eye Width (pS)", "40"}},
      {{leaf("Time", false), leaf("Ratio", false)}, "", {"Eye Width ()", "4E-11"}},
  };
  for (const auto& c : cases) {
    reset();
    server.answer("Measure.Time.EyeWidth", Variant(4e-11));
    run("Time Measures", {node("Eye Width", c.options)});
    EXPECT_EQ(written(), c.cells) << c.code;
    EXPECT_EQ(server.inputs_of("Measure.Time.EyeWidth"), (std::vector<Variant>{Variant(c.code)}));
  }
}

// The second node has both options on and takes the last, %, giving 3. The third has neither on
// and is still written, labelled %, with 0.
TEST_F(annotationitems_test, duty_cycle_distortion_reads_the_member_of_its_option) {
  server.answer("Measure.Time.DutyCycleDistortionTime", Variant(5e-12));
  server.answer("Measure.Time.DutyCycleDistortionPerc", Variant(3.0));
  run("Time Measures", {node("Duty Cycle Distortion", {leaf("Time"), leaf("%", false)}),
                        node("Duty Cycle Distortion", {leaf("Time"), leaf("%")}),
                        node("Duty Cycle Distortion", {leaf("Time", false), leaf("%", false)})});
  EXPECT_EQ(written(), (std::vector<std::string>{"Duty Cycle Distortion (pS)", "5", "Duty Cycle Distortion (%)", "3",
                                                 "Duty Cycle Distortion (%)", "0"}));
}

// kNoData writes "No data", and the axis query is skipped because no units label is needed then.
TEST_F(annotationitems_test, histogram_items_say_no_data_and_read_no_units_then) {
  server.answer("Measure.Histogram.Mean", Variant(kNoData));
  run("Histogram Measures", {leaf("Mean")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Mean", "No data"}));
  EXPECT_FALSE(server.called("Measure.Histogram.Axis"));

  // A horizontal histogram takes the horizontal units word.
  server.answer("Measure.Histogram.Mean", Variant(2e-9));
  server.answer("Measure.Histogram.Axis", Variant("HORIZONTAL"));
  server.answer("Utilities.WaveformXUnits", Variant("SECOND"));
  server.answer("Measure.Histogram.Hits", Variant(1500.0));
  // The writer is not reset, so these rows follow the first run's. Hits 1500 reaches 1e3 and is
  // divided to 1.5 KHits.
  run("Histogram Measures", {leaf("Mean"), leaf("Hits")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Mean", "No data", "Mean (nS)", "2", "Hits (KHits)", "1.5"}));
}

// With scientific on, number cells get the 0.00E+00 format and text cells get none. The count 1200
// is written unscaled.
TEST_F(annotationitems_test, mask_test_values_are_written_as_they_come) {
  scientific = true;
  server.answer("Measure.MaskTest.MaskTestTitle", Variant("STM-16"));
  server.answer("Measure.MaskTest.WaveformCount", Variant(1200.0));
  run("Mask Test", {leaf("Mask Name"), leaf("Waveform Count")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Mask Name", "STM-16", "Waveform Count", "1200"}));
  EXPECT_EQ(sheet.cell("A2")->number_format, "");
  EXPECT_EQ(sheet.cell("A5")->number_format, "0.00E+00");
}

// Each module-info answer becomes a stimulus line that depends on which module it is for. ON alone
// and unrecognised answers are written unchanged.
TEST_F(annotationitems_test, tdr_stimulus_by_module_information) {
  struct Case {
    std::string info;
    std::string right;
    std::string left;
  };
  const Case cases[] = {
      {"OFF", "Stimulus: Off", "Stimulus: Off"},
      {"ON3,4", "Stimulus: 3 And 4", "Stimulus: 1 And 2"},
      {"ON4", "Stimulus: 4 Only", "Stimulus: 1 Only"},
      {"ON2", "Stimulus: 3 Only", "Stimulus: 2 Only"},
      {"ON", "ON", "ON"},
      {"DIFF", "Stimulus: Differential", "Stimulus: Differential"},
      {"COMM", "Stimulus: Common Mode", "Stimulus: Common Mode"},
      {"EXT", "Stimulus: External", "Stimulus: External"},
      {"??", "??", "??"},
  };
  for (const auto& c : cases) {
    reset();
    server.answer("Measure.TDR.RightModuleInfo", Variant(c.info));
    server.answer("Measure.TDR.LeftModuleInfo", Variant(c.info));
    run("TDR Setup", {leaf("Right Module"), leaf("Left Module")});
    EXPECT_EQ(written(), (std::vector<std::string>{"Right Module", c.right, "Left Module", c.left})) << c.info;
  }
}

// With this module setting the right module counts as absent, so N/A is written without a query.
TEST_F(annotationitems_test, an_absent_tdr_module_has_no_stimulus_and_is_not_asked) {
  settings.module = 2;
  run("TDR Setup", {leaf("Right Module")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Right Module", "Stimulus: N/A"}));
  EXPECT_FALSE(server.called("Measure.TDR.RightModuleInfo"));
}

// Scale labels add /div to the family's unit: 1e-9 s becomes 1 nS/div and 0.05 V becomes 50
// mV/div. Channels.Item is asked with the settings' channel, 1.
TEST_F(annotationitems_test, trace_scaling_per_division) {
  server.answer("Timebase.TimebaseUnits", Variant("TIME"));
  server.answer("Timebase.TimebaseScale", Variant(1e-9));
  server.answer("Timebase.TimebaseDelay", Variant(2e-8));
  server.answer("Utilities.WaveformYUnits", Variant("VOLT"));
  server.answer("Channels.Item.ChannelScale", Variant(0.05));
  server.answer("Channels.Item.ChannelOffset", Variant(-0.01));
  run("Trace Configuration", {leaf("Horizontal Scaling"), leaf("Vertical Scaling")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Time Base Scale (nS/div)", "1", "Time Base Delay (nS)", "20",
                                                 "Chn 1 Scale  (mV/div)", "50", "Chn 1 Offset  (mV)", "-10"}));
  EXPECT_EQ(server.inputs_of("Timebase.TimebaseScale"), (std::vector<Variant>{Variant("TIME")}));
  EXPECT_EQ(server.inputs_of("Channels.Item"), (std::vector<Variant>{Variant(1)}));
}

// BITS and DECIBEL select no scale family, so the values are written as given under fixed labels.
TEST_F(annotationitems_test, trace_scaling_without_a_family_stays_unscaled) {
  server.answer("Timebase.TimebaseUnits", Variant("BITS"));
  server.answer("Timebase.TimebaseScale", Variant(0.5));
  server.answer("Timebase.TimebaseDelay", Variant(2.0));
  server.answer("Utilities.WaveformYUnits", Variant("DECIBEL"));
  server.answer("Channels.Item.ChannelScale", Variant(0.5));
  server.answer("Channels.Item.ChannelOffset", Variant(1.5));
  run("Trace Configuration", {leaf("Horizontal Scaling"), leaf("Vertical Scaling")});
  EXPECT_EQ(written(), (std::vector<std::string>{"Time Base Scale(bits)", "0.5", "Time Base Delay(bits)", "2",
                                                 "Chn 1 Scale Dec", "0.5", "Chn 1 Offset Dec", "1.5"}));
}

// For a response, the scaling comes from the TDR range queries and the position and offset are
// written as 0. 5e-10 is below 1e-9 and becomes 500 pS; 3.5e-11 becomes 35 pS. The rise-time query
// gets the module 3 and response 1.
TEST_F(annotationitems_test, responses_take_their_scaling_from_the_tdr_queries) {
  settings.channel_is_response = true;
  settings.module = 3;
  settings.resp = 1;
  server.answer("Timebase.TDRHorzRange", Variant(5e-10));
  server.answer("Timebase.TDRVertRange", Variant(0.2));
  server.answer("Timebase.TDRRiseTime", Variant(3.5e-11));
  run("Trace Configuration", {leaf("Horizontal Scaling"), leaf("Vertical Scaling"), leaf("Response Rise Time")});
  EXPECT_EQ(written(),
            (std::vector<std::string>{"Resp 1 Horizontal Scale (pS/div)", "500", "Resp 1 Horizontal Position (Sec)",
                                      "0", "Resp 1 Vertical Scale (mV/div)", "200", "Resp 1 Vertical Offset (V)", "0",
                                      "Resp 1 Rise Time (pS)", "35"}));
  EXPECT_EQ(server.inputs_of("Timebase.TDRRiseTime"), (std::vector<Variant>{Variant(3), Variant(1)}));
}

// WATT selects the power family, so 2e-3 becomes 2 mW. AC V RMS has no option on and sends an
// empty code. dBm sends DEC and is written unscaled. Overshoot is labelled %.
TEST_F(annotationitems_test, amplitude_items_take_their_family_from_the_vertical_units) {
  server.answer("Utilities.WaveformYUnits", Variant("WATT"));
  server.answer("Measure.Amplitude.ACVrms", Variant(2e-3));
  server.answer("Measure.Amplitude.AvgPower", Variant(-3.2));
  server.answer("Measure.Amplitude.Overshoot", Variant(4.0));
  run("Amplitude Measures", {node("AC V RMS", {leaf("Entire Display", false), leaf("Single Cycle", false)}),
                             node("AveragePower", {leaf("Watt"), leaf("dBm")}), leaf("Overshoot")});
  EXPECT_EQ(written(),
            (std::vector<std::string>{"AC V RMS (mW)", "2", "AveragePower (dBm)", "-3.2", "Overshoot (%)", "4"}));
  EXPECT_EQ(server.inputs_of("Measure.Amplitude.ACVrms"), (std::vector<Variant>{Variant(1), Variant("")}));
  EXPECT_EQ(server.inputs_of("Measure.Amplitude.AvgPower"), (std::vector<Variant>{Variant(1), Variant("DEC")}));
}

// Only measuring groups add the channel, or the response when the flag is set. Markers and unknown
// groups keep the plain name.
TEST_F(annotationitems_test, headings_name_the_channel_or_response_of_measuring_groups) {
  EXPECT_EQ(control::group_heading("Time Measures", 1, false), "Time Measures ( Chn 1 )");
  EXPECT_EQ(control::group_heading("Amplitude Measures", 3, false), "Amplitude Measures ( Chn 3 )");
  EXPECT_EQ(control::group_heading("Mask Test", 2, true), "Mask Test ( Resp 2 )");
  EXPECT_EQ(control::group_heading("Markers", 1, false), "Markers");
  EXPECT_EQ(control::group_heading("Something Else", 1, false), "Something Else");
}

// Every group and item pair of each mode's default tree must have a handler, while a pair outside
// the trees is rejected.
TEST_F(annotationitems_test, every_item_of_the_default_trees_has_a_handler) {
  for (auto mode : {InstrumentMode::oscilloscope, InstrumentMode::eye, InstrumentMode::tdr}) {
    auto tree = control::read_annotation_tree(control::default_annotation_tree(mode).get());
    ASSERT_TRUE(tree.ok());
    for (const auto& group : *tree)
      for (const auto& item : group.children)
        EXPECT_TRUE(control::handles_item(group.name, item.name)) << group.name << "/" << item.name;
  }
  EXPECT_FALSE(control::handles_item("General Information", "Response Rise Time"));
}

// The failing call throws TransferFailure after Period's rows are written, and the items after it
// are never queried.
TEST_F(annotationitems_test, a_failing_server_call_ends_the_group_there) {
  server.answer("Measure.Time.Period", Variant(1e-3));
  server.fail("Measure.Time.Frequency", com::E_FAIL);
  EXPECT_THROW(run("Time Measures", {leaf("Period"), leaf("Frequency"), leaf("Duty Cycle")}), control::TransferFailure);
  EXPECT_EQ(written(), (std::vector<std::string>{"Period (mS)", "1"}));
  EXPECT_FALSE(server.called("Measure.Time.DutyCycle"));
}

}  // namespace
