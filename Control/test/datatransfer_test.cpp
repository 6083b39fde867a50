/*
 * Drives DataTransfer against a recording spreadsheet and a scripted instrument server, checking
 * what each instrument mode writes and where, how charts and screen pictures are made, how a
 * failing call or a taken sheet name ends a transfer, and how the settings survive a property bag.
 * The fixture scripts a three-point waveform, selects channel 1 and starts at B3. Its clock reads
 * a member that tests advance, so each transfer gets its own sheet name. Before a run, the helpers
 * switch annotation groups on or off by name through late-bound property calls, because every
 * enabled group adds rows to column D and calls to the server.
 */
#include "control/datatransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/property_bag_object.h"
#include "control/annotationitems.h"
#include "control/testing/recording_spreadsheet.h"
#include "control/testing/scripted_server.h"
#include "forms/testing.h"

namespace {

using com::Variant;
using control::CellRange;
using control::DataTransfer;
using control::InstrumentMode;
using control::testing::RecordingSpreadsheet;
using control::testing::ScriptedServer;

// Shorthand for fixture clocks and expected times. The conversion result is unwrapped directly, so
// only valid civil fields belong here.
com::Date at(int y, int mo, int d, int h, int mi, int s) { return com::Date::from_civil({y, mo, d, h, mi, s}).value(); }

// Collection members arrive as variants holding an unknown pointer. This unwraps the pointer and
// queries it for dispatch, so that properties can then be read and written by name.
com::Ptr<com::IDispatch> as_dispatch(const Variant& v) { return v.to_unknown().value().query<com::IDispatch>(); }

// Sets enabled on every group of a tree but the ones named, or on one group's children.
void enable_groups(com::ICollection* tree, const std::vector<std::string>& keep) {
  auto members = control::collection_members(tree).value();
  for (const auto& member : members) {
    auto group = as_dispatch(member);
    auto name = com::get_property(group.get(), "name").value().to_text().value();
    // A group is enabled only if its name is listed, and every other group is switched off. An
    // empty list therefore disables the whole tree, which leaves the waveform as the only output.
    bool on = std::find(keep.begin(), keep.end(), name) != keep.end();
    // An ASSERT inside a void helper returns only from the helper. After a failure the caller's
    // test goes on with a partly changed tree.
    ASSERT_TRUE(com::succeeded(com::put_property(group.get(), "enabled", Variant(on))));
  }
}

// Reaches one group through the tree's Item property and then its annotations collection, and
// switches each child off. The group keeps its own enabled state, so a test can have an enabled
// group that has no items.
void disable_children(com::ICollection* tree, const std::string& group_name) {
  auto group = as_dispatch(com::get_property(tree, "Item", {Variant(group_name)}).value());
  auto children = as_dispatch(com::get_property(group.get(), "annotations").value());
  com::Ptr<com::ICollection> collection;
  // The annotations property comes back as a dispatch pointer. The collection interface is needed
  // before the children can be enumerated.
  ASSERT_TRUE(com::succeeded(com::query_interface(children.get(), collection)));
  auto members = control::collection_members(collection.get()).value();
  for (const auto& child : members)
    ASSERT_TRUE(com::succeeded(com::put_property(as_dispatch(child).get(), "enabled", Variant(false))));
}

// Each test gets a fresh transfer, recording sheet, scripted server and test UI. The member now is
// declared before transfer, so the clock lambda never sees an unbuilt value.
class datatransfer_test : public ::testing::Test {
 protected:
  datatransfer_test() {
    // Scripts the waveform answers that every test relies on. Its three points land in rows 4 to 6
    // under the headings at the start cell.
    control::testing::script_three_point_waveform(server);
    transfer.settings.channel = 1;
    transfer.put_startCell("B3");
  }

  // Runs one transfer into the fixture's sheet. Running it again without advancing now reuses the
  // same sheet name.
  com::HRESULT run() { return transfer.DoDataTransfer(sheet, server.object().get(), ui); }

  // The value counts days, so tests add 1.0 / 86400 to move it by one second and add 1 to move it
  // by a day.
  com::Date now = at(2002, 9, 30, 23, 5, 9);
  // The lambda reads now each time it is called, so changes that a test makes to now apply to the
  // next transfer.
  DataTransfer transfer{[this] { return now; }};
  RecordingSpreadsheet sheet;
  ScriptedServer server;
  forms::TestUi ui;
};

// Only Time Measures is enabled, so column D holds that group alone. The scripted rise time of
// 2.5e-9 shows as 2.5 under an nS label, and the chart covers the three data rows.
TEST_F(datatransfer_test, oscilloscope_mode_writes_waveform_measurements_and_chart_from_the_start_cell) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  server.answer("Measure.Time.RiseTime", Variant(2.5e-9));
  ASSERT_EQ(run(), com::S_OK);

  // The new sheet takes its name from the clock and becomes active. It is added next to the sheet
  // that was already there, which gives two sheets.
  EXPECT_EQ(sheet.active().name, "Sep 30, 2002 23h 5m 9s");
  EXPECT_EQ(sheet.sheets().size(), 2u);
  EXPECT_EQ(server.inputs_of("Utilities.setSource"), (std::vector<Variant>{Variant("CHAN1")}));
  EXPECT_EQ(server.inputs_of("GetWaveformData"), (std::vector<Variant>{Variant(1), Variant(0)}));
  // Time in B and data in C, headings in row 3, values from row 4.
  EXPECT_EQ(sheet.value("B3"), Variant("Time"));
  EXPECT_EQ(sheet.value("C3"), Variant("Chan 1"));
  EXPECT_EQ(sheet.value("B4"), Variant(1e-9));
  EXPECT_EQ(sheet.value("C6"), Variant(0.3));
  // Nothing is written above the start row.
  EXPECT_EQ(sheet.value("B2"), Variant());
  EXPECT_EQ(sheet.cell("C5")->alignment, control::kAlignCenter);
  // Measurements in D from row 3.
  EXPECT_EQ(sheet.value("D3"), Variant("Time Measures ( Chn 1 )"));
  EXPECT_TRUE(sheet.cell("D3")->bold);
  EXPECT_EQ(sheet.value("D5"), Variant("Rise Time (nS)"));
  EXPECT_EQ(sheet.value("D6"), Variant(2.5));
  // Widths are measured against the sheet's standard width. Columns 2 and 3 (B, C) double it,
  // column 4 (D) takes 3.5 times it, and column 5 keeps it.
  const double w = RecordingSpreadsheet::kStandardWidth;
  EXPECT_DOUBLE_EQ(sheet.column_width(2), 2 * w);
  EXPECT_DOUBLE_EQ(sheet.column_width(3), 2 * w);
  EXPECT_DOUBLE_EQ(sheet.column_width(4), 3.5 * w);
  EXPECT_DOUBLE_EQ(sheet.column_width(5), w);

  ASSERT_EQ(sheet.active().charts.size(), 1u);
  const auto& chart = sheet.active().charts[0];
  // The chart covers rows 4 to 6 and columns 2 to 3, which is B4:C6: the waveform values without
  // their headings.
  EXPECT_EQ(chart.source, (CellRange{{4, 2}, {6, 3}}));
  EXPECT_EQ(chart.chart_type, -4169);
  EXPECT_EQ(chart.title, "Ormelin ZDX (47310)");
  EXPECT_EQ(chart.value_axis_title, "Voltage (V)");
  // The time axis runs from the first to the last time value of the scripted waveform.
  EXPECT_DOUBLE_EQ(chart.minimum_scale, 1e-9);
  EXPECT_DOUBLE_EQ(chart.maximum_scale, 3e-9);
  EXPECT_EQ(chart.location_sheet, "Sep 30, 2002 23h 5m 9s");
  EXPECT_EQ(chart.marker_color_index, 27);
  // Once the chart is done, the start cell is selected again and screen updating is back on.
  EXPECT_EQ(sheet.selected(), "B3");
  EXPECT_TRUE(sheet.screen_updating());
}

TEST_F(datatransfer_test, chart_marker_colour_and_type_follow_channel_and_mode) {
  struct Case {
    std::int32_t mode;
    std::int32_t channel;
    bool response;
    std::optional<std::int32_t> colour;
    std::int32_t type;
    std::string source;
  };
  // The fields are the mode, the channel, the response flag, the expected marker colour, the chart
  // type and the source sent to setSource. Channel 5 in mode 0 has no colour and an empty source.
  // In mode 2, a response channel sends RESP plus its number, and a plain channel sends CHAN.
  const Case cases[] = {
      {0, 2, false, 10, -4169, "CHAN2"},      {0, 3, false, 41, -4169, "CHAN3"}, {0, 4, false, 7, -4169, "CHAN4"},
      {0, 5, false, std::nullopt, -4169, ""}, {2, 2, true, 27, 73, "RESP2"},     {2, 1, false, 27, 73, "CHAN1"},
  };
  // Only the waveform selects a source then (the markers would select theirs).
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {});
  // TDR groups are switched off as well, because mode 2 cases use that tree.
  enable_groups(transfer.settings.tdr_annotations.get(), {});
  for (const auto& c : cases) {
    // Each case writes to a fresh sheet, so its chart is the only one on the active sheet.
    RecordingSpreadsheet fresh;
    // One second later, so the sheet name differs from the previous case.
    now.value += 1.0 / 86400;
    transfer.settings.instrument_mode = c.mode;
    transfer.settings.channel = c.channel;
    transfer.settings.channel_is_response = c.response;
    // The server reports the same mode as the settings, so no mode-change message is raised.
    server.answer("GetInstrumentMode", Variant(c.mode));
    ASSERT_EQ(transfer.DoDataTransfer(fresh, server.object().get(), ui), com::S_OK);
    ASSERT_EQ(fresh.active().charts.size(), 1u);
    EXPECT_EQ(fresh.active().charts[0].marker_color_index, c.colour) << c.channel;
    EXPECT_EQ(fresh.active().charts[0].chart_type, c.type);
    EXPECT_EQ(server.inputs_of("Utilities.setSource"), (std::vector<Variant>{Variant(c.source)}));
  }
}

TEST_F(datatransfer_test, eye_mode_measures_in_the_start_column_and_places_the_picture_beside) {
  // The file goes in the temp folder under a name taken from the run's random seed, so separate
  // runs use separate paths.
  auto picture = std::filesystem::temp_directory_path() /
                 ("datatransfer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wmf");
  transfer.settings.instrument_mode = 1;
  transfer.settings.include_screen_shot = true;
  // The file source creates the picture file and returns its path. The transfer hands that path to
  // SaveScreenImage and reads the file afterwards.
  transfer.set_picture_file_source([&] {
    std::ofstream(picture) << "picture";
    return picture.string();
  });
  transfer.put_startCell("A1");
  enable_groups(transfer.settings.eye_mask_annotations.get(), {"Mask Test"});
  server.answer("GetInstrumentMode", Variant(1));
  server.answer("Measure.MaskTest.MaskTestTitle", Variant("STM-16"));
  ASSERT_EQ(run(), com::S_OK);

  // Eye mode reads no waveform and selects no source, so no chart follows.
  EXPECT_FALSE(server.called("GetWaveformData"));
  EXPECT_FALSE(server.called("Utilities.setSource"));
  EXPECT_EQ(sheet.value("A1"), Variant("Mask Test ( Chn 1 )"));
  EXPECT_EQ(sheet.value("A3"), Variant("Mask Name"));
  EXPECT_TRUE(sheet.active().charts.empty());
  ASSERT_EQ(sheet.active().pictures.size(), 1u);
  const auto& placed = sheet.active().pictures[0];
  // Row 2, column 4 is one row below and three columns to the right of the A1 start.
  EXPECT_EQ(placed.anchor.first, (control::CellIndex{2, 4}));  // D2
  EXPECT_DOUBLE_EQ(placed.width, 480);  // 640 pixels at 96 per inch, in points
  EXPECT_DOUBLE_EQ(placed.height, 360);
  EXPECT_EQ(server.inputs_of("SaveScreenImage"), (std::vector<Variant>{Variant(picture.string()), Variant(4)}));
  // The transfer deletes the picture file once it has been placed.
  EXPECT_FALSE(std::filesystem::exists(picture));
  // The wait cursor is shown for the whole transfer, and the default cursor is put back at the
  // end.
  EXPECT_EQ(sheet.cursors(), (std::vector<std::int32_t>{control::kCursorWait, control::kCursorDefault}));
}

// The path cannot exist and SaveScreenImage fails. The transfer still returns S_OK, restores the
// cursor and reselects the start cell, but places no picture.
TEST_F(datatransfer_test, a_failing_picture_is_left_out_and_the_transfer_goes_on) {
  transfer.settings.instrument_mode = 1;
  transfer.settings.include_screen_shot = true;
  transfer.set_picture_file_source([] { return std::string("/nonexistent/screen.wmf"); });
  enable_groups(transfer.settings.eye_mask_annotations.get(), {});
  server.answer("GetInstrumentMode", Variant(1));
  server.fail("SaveScreenImage", com::E_FAIL);
  ASSERT_EQ(run(), com::S_OK);
  EXPECT_TRUE(sheet.active().pictures.empty());
  EXPECT_EQ(sheet.cursors().back(), control::kCursorDefault);
  EXPECT_EQ(sheet.selected(), "B3");
}

TEST_F(datatransfer_test, disabled_groups_write_nothing_and_empty_groups_only_their_heading) {
  auto* tree = transfer.settings.oscilloscope_annotations.get();
  // Only two groups are on. Histogram Measures then has all of its children switched off.
  enable_groups(tree, {"Markers", "Histogram Measures"});
  disable_children(tree, "Histogram Measures");
  server.answer("Measure.Marker.X1", Variant(1e-9));
  ASSERT_EQ(run(), com::S_OK);
  std::vector<std::string> column_d;
  // Collects the non-empty text of column 4 (D) in the order the sheet's cell map holds it. Its
  // first and last entries should be the two group headings.
  for (const auto& [cell, value] : sheet.active().cells)
    if (cell.second == 4 && value.value.is_text() && !value.value.text_if()->empty())
      column_d.push_back(*value.value.text_if());
  ASSERT_GE(column_d.size(), 2u);
  EXPECT_EQ(column_d.front(), "Markers");
  EXPECT_EQ(column_d.back(), "Histogram Measures");
  // A group whose children are all off writes only its heading and makes no measurement call.
  EXPECT_FALSE(server.called("Measure.Histogram.Mean"));
  EXPECT_FALSE(server.called("Utilities.InstrumentManufacturer"));
}

// The server reports mode 1, while the settings keep their default mode. The user is told once
// with an OK-only box, and the transfer goes on reading the waveform as the settings' mode
// requires.
TEST_F(datatransfer_test, a_changed_mode_is_reported_and_the_settings_mode_is_kept) {
  server.answer("GetInstrumentMode", Variant(1));
  ui.answer(forms::Answer::OK);
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {});
  ASSERT_EQ(run(), com::S_OK);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "error, mode has changed");
  EXPECT_EQ(ui.messages()[0].buttons, forms::Buttons::OK);
  EXPECT_EQ(ui.messages()[0].title, "");
  EXPECT_TRUE(server.called("GetWaveformData"));
}

TEST_F(datatransfer_test, sheet_names_spell_the_transfer_time) {
  struct Case {
    com::Date when;
    std::string name;
  };
  const Case cases[] = {
      {at(2002, 9, 30, 23, 5, 9), "Sep 30, 2002 23h 5m 9s"},
      {at(2027, 1, 1, 0, 0, 0), "Jan 1, 2027 0h 0m 0s"},
      {at(2026, 12, 13, 12, 30, 59), "Dec 13, 2026 12h 30m 59s"},
  };
  // Month abbreviation, day, year, then hours, minutes and seconds without zero padding, so
  // midnight reads 0h 0m 0s.
  for (const auto& c : cases) EXPECT_EQ(control::transfer_name(c.when), c.name);
}

TEST_F(datatransfer_test, two_transfers_in_one_second_fail_on_the_name_and_keep_the_first_sheet) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {});
  // The clock does not move between the two runs, so the second run asks for the same sheet name.
  ASSERT_EQ(run(), com::S_OK);
  // Cleared so that the info checked next can only come from the second run.
  com::clear_error_info();
  EXPECT_EQ(run(), RecordingSpreadsheet::kNameTaken);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("already taken"), std::string::npos);
  int named = 0;
  // Exactly one sheet carries the name, so the first transfer's sheet is neither replaced nor
  // duplicated.
  for (const auto& s : sheet.sheets()) named += s.name == "Sep 30, 2002 23h 5m 9s";
  EXPECT_EQ(named, 1);
}

TEST_F(datatransfer_test, a_failing_call_ends_the_transfer_and_what_was_written_stays) {
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  // FallTime fails after RiseTime has been written. The failure code comes back from run
  // unchanged.
  server.fail("Measure.Time.FallTime", static_cast<com::HRESULT>(0x80040005));
  EXPECT_EQ(run(), static_cast<com::HRESULT>(0x80040005));
  EXPECT_EQ(sheet.value("B3"), Variant("Time"));
  EXPECT_EQ(sheet.value("D5"), Variant("Rise Time (Sec)"));
  EXPECT_TRUE(sheet.active().charts.empty());
  // A failed transfer makes no chart and does not reselect the start cell.
  EXPECT_EQ(sheet.selected(), "");
  // An address the sheet does not know ends it before anything is written.
  transfer.put_startCell("B0");
  // A whole day later gives a new name, so this failure comes from the address B0. The recording
  // sheet reports that address as kNameTaken as well.
  now.value += 1;
  EXPECT_EQ(run(), RecordingSpreadsheet::kNameTaken);
  // The active sheet holds no cells.
  EXPECT_TRUE(sheet.active().cells.empty());
}

TEST_F(datatransfer_test, scientific_notation_formats_the_waveform_and_numbers_but_not_percentages) {
  // include_eng_units turns on the scientific number format for waveform cells and numeric
  // measurement values.
  transfer.settings.include_eng_units = true;
  enable_groups(transfer.settings.oscilloscope_annotations.get(), {"Time Measures"});
  server.answer("Measure.Time.RiseTime", Variant(2.5e-9));
  server.answer("Measure.Time.DutyCycle", Variant(50.0));
  ASSERT_EQ(run(), com::S_OK);
  // Checks both ends of the waveform and the rise-time value.
  EXPECT_EQ(sheet.cell("B4")->number_format, "0.00E+00");
  EXPECT_EQ(sheet.cell("C6")->number_format, "0.00E+00");
  EXPECT_EQ(sheet.cell("D6")->number_format, "0.00E+00");
  // "Duty Cycle" is the ninth item of the group: heading row 3, items from row 5, three rows each.
  EXPECT_EQ(sheet.value("D29"), Variant("Duty Cycle (%)"));
  // The value sits one row under its label. The label is at 5 + 8 × 3 = 29, so the value is at
  // D30, and a percentage keeps an empty format.
  EXPECT_EQ(sheet.cell("D30")->number_format, "");
}

TEST(datatransfer_persistence_test, properties_written_then_read_return_every_field) {
  com::Date now = at(2026, 12, 13, 0, 0, 0);
  DataTransfer written([&] { return now; });
  auto& s = written.settings;
  s.immediately = true;
  s.interval = 30;
  s.num_samples = 12;
  s.start_date = at(2026, 12, 24, 18, 30, 0);
  s.make_excel_graph = false;
  s.include_eng_units = true;
  s.duration = 600;
  s.samples_specified_as_duration = true;
  s.get_repeated_data = true;
  s.include_screen_shot = false;
  written.put_startCell("C7");
  auto bag = com::make<com::PropertyBagObject>();
  // WriteProperties also writes start column and row, start and stop frequency and measurement
  // time, although none of these is set here.
  ASSERT_EQ(written.WriteProperties(bag.get()), com::S_OK);

  std::vector<std::string> keys;
  for (const auto& item : bag->bag().items()) keys.push_back(item.key);
  // The list is built from the bag's items in order, so it also fixes the order in which the
  // fields are written.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "DataConnectionPropstartCell", "DataConnectionPropstartColumn", "DataConnectionPropstartRow",
                      "DataConnectionPropstartFrequency", "DataConnectionPropstopFrequency",
                      "DataConnectionPropmeasurementTime", "DataConnectionPropimmediately",
                      "DataConnectionPropinterval", "DataConnectionPropnumSamples", "DataConnectionPropstartDate",
                      "DataConnectionPropmakeExcelGraph", "DataConnectionPropincludeEngUnits",
                      "DataConnectionPropduration", "DataConnectionPropsamplesSpecifiedAsDuration",
                      "DataConnectionPropgetRepeatedData", "DataConnectionPropincludeScreenShot"}));

  // A second transfer with the same clock reads the bag back.
  DataTransfer read([&] { return now; });
  ASSERT_EQ(read.ReadProperties(bag.get()), com::S_OK);
  auto& r = read.settings;
  EXPECT_EQ(read.startCell(), "C7");
  EXPECT_EQ(r.immediately, true);
  EXPECT_EQ(r.interval, 30);
  EXPECT_EQ(r.num_samples, 12);
  EXPECT_EQ(r.start_date, s.start_date);
  EXPECT_EQ(r.make_excel_graph, false);
  EXPECT_EQ(r.include_eng_units, true);
  EXPECT_EQ(r.duration, 600);
  EXPECT_EQ(r.samples_specified_as_duration, true);
  EXPECT_EQ(r.get_repeated_data, true);
  EXPECT_EQ(r.include_screen_shot, false);
  // The pointers and the measurement time of a transfer come back the same.
  auto again = com::make<com::PropertyBagObject>();
  ASSERT_EQ(read.WriteProperties(again.get()), com::S_OK);
  // A second write from the read transfer gives an identical bag, so the fields outside settings
  // survive the round trip too.
  EXPECT_EQ(again->bag(), bag->bag());
}

TEST(datatransfer_persistence_test, an_empty_bag_gives_the_read_defaults) {
  com::Date now = at(2026, 12, 13, 0, 15, 0);
  DataTransfer transfer([&] { return now; });
  auto bag = com::make<com::PropertyBagObject>();
  // When no key is present, ReadProperties still succeeds and fills in defaults.
  ASSERT_EQ(transfer.ReadProperties(bag.get()), com::S_OK);
  const auto& s = transfer.settings;
  EXPECT_EQ(transfer.startCell(), "A1");
  EXPECT_TRUE(s.immediately);
  EXPECT_TRUE(s.include_eng_units);
  EXPECT_TRUE(s.include_screen_shot);
  EXPECT_TRUE(s.make_excel_graph);
  EXPECT_EQ(s.num_samples, 1);
  // start_date defaults to the clock's time at the moment of the read.
  EXPECT_EQ(s.start_date, now);
  EXPECT_FALSE(s.get_repeated_data);
}

// Start cell D4 converts but interval does not, and the read fails with a type mismatch that names
// the key.
TEST(datatransfer_persistence_test, a_value_that_does_not_convert_fails_and_changes_nothing) {
  DataTransfer transfer([] { return com::Date{}; });
  transfer.put_startCell("B3");
  auto bag = com::make<com::PropertyBagObject>();
  bag->bag().write("DataConnectionPropstartCell", "D4");
  bag->bag().write("DataConnectionPropinterval", "soon");
  com::clear_error_info();
  EXPECT_EQ(transfer.ReadProperties(bag.get()), com::DISP_E_TYPEMISMATCH);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("DataConnectionPropinterval"), std::string::npos);
  // B3 survives even though D4 converted before interval failed, so nothing is committed until
  // every value converts.
  EXPECT_EQ(transfer.startCell(), "B3");
  EXPECT_EQ(transfer.settings.interval, 0);
}

}  // namespace
