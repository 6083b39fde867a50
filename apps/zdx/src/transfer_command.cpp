/*
 * Implements the transfer command, one Get Data without the dialog. run opens the workbook first,
 * connects, reads the instrument mode and chooses a source. It fills a DataTransfer's settings as
 * the dialog would and runs DoDataTransfer into a TransferTally over the workbook's spreadsheet.
 * Any added sheet is saved even after a failure, and the result is reported. The chosen Source and
 * the groups left out pass from choose_source and record_settings into report, and unique_second
 * gives the transfer a clock that avoids the workbook's existing sheet names.
 */
#include "transfer_command.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/ascii.h"
#include "control/annotationitems.h"
#include "control/annotationtrees.h"
#include "control/datatransfer.h"
#include "control/office_spreadsheet.h"
#include "forms/console_ui.h"
#include "item_choices.h"
#include "option_table.h"
#include "server/instrumentmode.h"
#include "server_session.h"
#include "transfer_tally.h"
#include "transfer_workbook.h"
#include "usage_error.h"

namespace zdx {

namespace {

using server::InstrumentMode;

// Used when -o is not given; being relative, it lands in the working folder.
constexpr std::string_view kDefaultWorkbook = "zdx-data.xlsx";
// Where a new sheet starts when no cell is given: the cell a new sheet has active.
constexpr std::string_view kDefaultStartCell = "A1";

// A source of the transfer as the dialog lists it: "Channel 1", "Response 2".
struct Source {
  // Numbered from 1, as Channels.Item and RespEnabled take it.
  std::int32_t number = 1;
  bool response = false;
  std::string name() const { return fmt::format("{} {}", response ? "Response" : "Channel", number); }
};

bool switched_on(const ServerSession& server, const Source& source) {
  // A response is read through RespEnabled indexed by its number, a channel through
  // Channels.Item(n).Enabled.
  auto on = source.response ? server.value("Response.RespEnabled", {com::Variant(source.number)})
                            : server.value(fmt::format("Channels.Item({}).Enabled", source.number));
  return checked(on.to_bool());
}

// The source the options name, or the first switched-on channel (in TDR/TDT mode, else the
// first switched-on response), as the dialog selects its first entry.
Source choose_source(const ServerSession& server, const Settings& settings, InstrumentMode mode) {
  // --response is refused outside TDR mode, whether or not --channel is given.
  if (settings.response && mode != InstrumentMode::tdr)
    throw UsageError(fmt::format("--response names a TDR response; the instrument is in {} mode",
                                 instrument_mode_name(static_cast<std::int32_t>(mode))),
                     "transfer");
  if (settings.channel || settings.response) {
    // The kind comes from whether --response was given: --channel 3 gives Channel 3, --response 2
    // gives Response 2. run has already refused both together.
    Source chosen{settings.channel ? *settings.channel : *settings.response, settings.response.has_value()};
    if (!switched_on(server, chosen))
      throw launch::Failure(com::E_FAIL, {fmt::format("{} is switched off on the instrument.", chosen.name()),
                                          "Switch it on, or choose another source with --channel or --response."});
    return chosen;
  }
  const auto count = checked(server.value("Channels.Count").to_i4());
  // Channels 1 to Channels.Count are tried first; responses 1 to 4 only in TDR mode. A TDR
  // instrument with channel 2 and a response on picks Channel 2.
  for (std::int32_t n = 1; n <= count; ++n)
    if (switched_on(server, {n, false})) return {n, false};
  if (mode == InstrumentMode::tdr)
    for (std::int32_t n = 1; n <= 4; ++n)
      if (switched_on(server, {n, true})) return {n, true};
  throw launch::Failure(com::E_FAIL, {"Cannot perform measurements without an active channel. Please activate at "
                                      "least one channel on the instrument."});
}

// Any mode other than eye and tdr, oscilloscope included, uses the oscilloscope tree.
com::ICollection* tree_of(control::DataTransferSettings& s, InstrumentMode mode) {
  switch (mode) {
    case InstrumentMode::eye: return s.eye_mask_annotations.get();
    case InstrumentMode::tdr: return s.tdr_annotations.get();
    default: return s.oscilloscope_annotations.get();
  }
}

// What the dialog offers only while the instrument has it: the histogram's and the mask
// test's groups, and the response rise time while a response is the source. Returns the
// groups the user would have had that the instrument leaves out.
std::vector<std::string> apply_instrument_state(const ServerSession& server, com::ICollection* tree,
                                                InstrumentMode mode, const Source& source) {
  struct Rule {
    std::string_view path;
    bool offered;
  };
  // The histogram rule applies in every mode and the mask test only in eye mode. Response rise
  // time applies only in TDR mode, where it is offered only when the source is a response.
  std::vector<Rule> rules{{"Histogram Measures", checked(server.value("Measure.Histogram.HistogramOn").to_bool())}};
  if (mode == InstrumentMode::eye)
    rules.push_back({"Mask Test", checked(server.value("Measure.MaskTest.MaskTestOn").to_bool())});
  if (mode == InstrumentMode::tdr) rules.push_back({"Trace Configuration/Response Rise Time", source.response});
  auto nodes = checked(control::read_annotation_tree(tree));
  std::vector<std::string> left_out;
  std::vector<ItemChoice> off;
  for (const auto& rule : rules) {
    if (rule.offered) continue;
    const auto* node = control::find_annotation(nodes, rule.path);
    if (!node) continue;
    // A group is reported as left out only when it was enabled and is a root node. A disabled or
    // nested one is turned off without a report.
    if (node->enabled && node->root) left_out.emplace_back(rule.path);
    // Every unoffered path found in the tree is turned off, enabled or not.
    off.push_back({std::string(rule.path), false});
  }
  // Applied after the user's --enable and --disable, so an --enable of the histogram group is
  // undone while the instrument has the histogram off.
  apply_item_choices(tree, off, instrument_mode_name(static_cast<std::int32_t>(mode)));
  return left_out;
}

// Every settings field the get-data dialog records, from the options and the instrument.
std::vector<std::string> record_settings(control::DataTransfer& transfer, const ServerSession& server,
                                         const Settings& settings, InstrumentMode mode, const Source& source) {
  auto& s = transfer.settings;
  const auto mode_name = instrument_mode_name(static_cast<std::int32_t>(mode));
  s.instrument_mode = static_cast<std::int32_t>(mode);
  s.channel = source.number;
  s.channel_name = source.name();
  s.channel_is_response = source.response;
  // The TDR queries address the module that holds the channel or response: 1 and 2 the
  // left one (2), 3 and 4 the right one (4).
  s.module = source.number <= 2 ? 2 : 4;
  s.resp = source.number;
  s.tdr_rise_time_checked = source.response;
  s.immediately = true;
  s.num_samples = 1;
  s.interval = 0;
  s.make_excel_graph = settings.chart;
  s.include_eng_units = settings.scientific;
  s.include_screen_shot = settings.screenshot;
  s.oscilloscope_items_selected = mode == InstrumentMode::oscilloscope;
  s.eye_mask_items_selected = mode == InstrumentMode::eye;
  s.tdr_items_selected = mode == InstrumentMode::tdr;
  transfer.put_startCell(settings.start_cell.value_or(std::string(kDefaultStartCell)));
  auto* tree = tree_of(s, mode);
  apply_item_choices(tree, settings.item_choices, mode_name);
  return apply_instrument_state(server, tree, mode, source);
}

// The transfer's clock. A sheet is named after the second of its transfer, and a workbook
// cannot hold two sheets of one name: when the workbook already has this second's sheet (a
// run moments ago), the transfer waits for the next second rather than fail.
control::Clock unique_second(std::vector<std::string> taken) {
  // The taken names move into the clock, which therefore sees the sheets the workbook had when it
  // was opened.
  return [taken = std::move(taken)] {
    auto is_taken = [&](const com::Date& when) {
      const auto name = control::transfer_name(when);
      for (const auto& t : taken)
        if (com::ascii::equals_nocase(t, name)) return true;
      return false;
    };
    auto now = control::local_now();
    // At most three waits. Each sleeps to 5 ms past the next whole second of system time and reads
    // the local time again; at 12.400 s it sleeps until 13.005 s. If the name is still taken after
    // three waits, that time is returned anyway.
    for (int waited = 0; waited < 3 && is_taken(now); ++waited) {
      using namespace std::chrono;
      const auto at = system_clock::now();
      std::this_thread::sleep_until(floor<seconds>(at) + seconds(1) + milliseconds(5));
      now = control::local_now();
    }
    return now;
  };
}

void report(const TransferTally& sheet, const control::DataTransfer& transfer, const TransferWorkbook& book,
            const Source& source, InstrumentMode mode, const std::vector<std::string>& left_out, Output& output) {
  output.field("Workbook", "workbook", book.file().string());
  output.field("Sheet", "sheet", transfer.sheetName());
  output.field("Mode", "mode", instrument_mode_name(static_cast<std::int32_t>(mode)));
  output.field("Source", "source", source.name());
  output.field("Start cell", "start_cell", transfer.startCell());
  if (const auto& block = sheet.blocks()) {
    // The difference of the block's rows: rows 2 to 502 give 500 points.
    const auto points = block->last.row - block->first.row;
    output.structured("waveform", {fmt::format("Waveform: {} ({} points)", range_text(*block), points)},
                      {{"range", range_text(*block)}, {"points", points}});
  } else {
    output.structured("waveform", {"Waveform: none"}, nullptr);
  }
  std::vector<std::string> lines;
  nlohmann::ordered_json measurements = nullptr;
  if (const auto& cells = sheet.cells()) {
    lines.push_back(fmt::format("Measurements: {}", range_text(*cells)));
    for (const auto& heading : sheet.headings()) lines.push_back("  " + heading);
    measurements = {{"range", range_text(*cells)}, {"groups", sheet.headings()}};
  } else {
    lines.push_back("Measurements: none");
  }
  for (const auto& group : left_out)
    lines.push_back(fmt::format("  (left out: {}, which is off on the instrument)", group));
  output.structured("measurements", lines, std::move(measurements));
  // The left-out groups already appear among the measurement lines, so here they go only to the
  // structured output, with no text lines.
  output.structured("left_out", {}, left_out);
  // Eye mode reports the picture; every other mode reports the chart.
  if (mode == InstrumentMode::eye)
    output.structured("picture", {fmt::format("Picture: {}", sheet.picture() ? "yes" : "none")}, sheet.picture());
  else
    output.structured("chart", {fmt::format("Chart: {}", sheet.chart() ? "scatter chart over the waveform" : "none")},
                      sheet.chart());
}

void run(const Settings& settings, Output& output) {
  // Refused before the workbook or the instrument is touched.
  if (settings.channel && settings.response)
    throw UsageError("--channel and --response each choose the source; give one of them", "transfer");
  // The workbook first: a file that is no workbook is refused before the instrument is
  // touched, and stays as it is.
  TransferWorkbook book(settings.output_file.value_or(std::string(kDefaultWorkbook)));
  ServerSession server(settings);
  output.detail("resource", settings.resource);
  // The server's number is cast straight to InstrumentMode; a value that is neither eye nor tdr
  // takes the oscilloscope tree in tree_of.
  const auto mode = static_cast<InstrumentMode>(checked(server.value("GetInstrumentMode").to_i4()));
  const auto source = choose_source(server, settings, mode);

  // The clock is built from the workbook's sheet names, so the new sheet's name does not clash
  // with one already there.
  control::DataTransfer transfer(unique_second(book.sheet_names()));
  const auto left_out = record_settings(transfer, server, settings, mode, source);

  TransferTally sheet(control::office_spreadsheet(book.application()));
  // Nobody answers a message here: it is told on standard error and taken as read.
  forms::ConsoleUi ui(nullptr, stderr, false);
  // The outcome comes back as an HRESULT, so a failure is held while run saves what was written.
  const com::HRESULT hr = transfer.DoDataTransfer(sheet, server.server(), ui);
  std::optional<launch::Failure> failure;
  if (com::failed(hr)) {
    failure = launch::Failure::from_error_info(hr);
    // This call runs outside ServerSession's own wrapping, so the timeout hint is added here.
    server.explain(*failure);
  }
  // What the transfer wrote is kept, as the open workbook keeps it after a failure.
  if (sheet.added_sheet()) {
    // A save failure on its own is rethrown as it is. Alongside a transfer failure, its last line
    // is added to the transfer failure, which is the one thrown.
    try {
      book.save();
    } catch (const launch::Failure& unsaved) {
      if (!failure) throw;
      failure->add_context(
          fmt::format("The transfer stopped, and what it wrote could not be saved: {}", unsaved.lines().back()));
      throw *failure;
    }
  }
  if (failure) {
    // The context says whether partial output was saved or the workbook was left unchanged, by
    // whether a sheet was added.
    failure->add_context(sheet.added_sheet()
                             ? fmt::format("The transfer stopped; what it wrote is saved in {}.", book.file())
                             : fmt::format("The transfer stopped; {} is left as it was.", book.file()));
    throw *failure;
  }
  report(sheet, transfer, book, source, mode, left_out, output);
}

// The options this command takes; any other option given belongs to another command.
constexpr std::string_view kOptions[] = {
    "resource", "io-progid", "timeout",  "detect-device-errors", "output",    "start-cell", "channel", "response",
    "enable",   "disable",   "no-chart", "scientific",           "screenshot"};

}  // namespace

const Command& transfer_command() {
  // Takes no arguments; everything comes from options.
  static const Command command{
      "transfer",
      "",
      "write the waveform and measurements into a new sheet of a workbook",
      "One \"Get Data\" of the office toolbar: adds a sheet named after the time of the\n"
      "transfer (\"Dec 13, 2026 9h 5m 3s\") to the workbook -o FILE (default ./zdx-data.xlsx,\n"
      "created when missing) and saves it. In oscilloscope and TDR/TDT mode the sheet holds\n"
      "the waveform of the source (time and data columns from the start cell, headings\n"
      "above the values) and a scatter chart over it (--no-chart: none); the measurements\n"
      "follow in the next column, each group with its heading and each item as label and\n"
      "value with its unit. In eye/mask mode the measurements start at the start cell, and\n"
      "--screenshot places the instrument's screen beside them.\n"
      "\n"
      "The source is --channel N or, in TDR/TDT mode, --response N; by default the first\n"
      "switched-on channel. The items are those of zdx items for the instrument's mode,\n"
      "changed by --enable PATH and --disable PATH in the order given: a group turns all its\n"
      "items on or off, an item its own, an option (\"Amplitude Measures/AC V RMS/Single\n"
      "Cycle\") chooses the item's variant; a group left without items is not written. The\n"
      "histogram's and the mask test's groups are written only while the instrument has\n"
      "them on.\n"
      "\n"
      "A failure stops the transfer where it happened: what it wrote is saved, and zdx exits\n"
      "1 with the description. A file that is not a workbook is refused and left as it is.\n"
      "A workbook holds one sheet per second: a transfer that would take the name of a sheet\n"
      "the workbook has waits for the next second.",
      kOptions,
      0,
      0,
      run};
  return command;
}

}  // namespace zdx
