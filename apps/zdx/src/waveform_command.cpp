/*
 * Defines the waveform command. run checks the trace options and opens a ServerSession;
 * read_waveform then calls the server's GetAllWaveformData or GetWaveformData and adds each
 * returned array to a WaveformTable. The table goes to the output file as CSV, followed by a
 * summary of the file, columns and points. Without a file it goes to standard output, as CSV text
 * or as JSON columns and rows.
 */
#include "waveform_command.h"

#include <filesystem>

#include "server_session.h"
#include "usage_error.h"
#include "user_files.h"
#include "waveform_table.h"

namespace zdx {

namespace {

void run(const Settings& settings, Output& output) {
  // The three choices add as 0 or 1, so giving more than one is rejected before any connection is
  // made.
  if (settings.channel.has_value() + settings.response.has_value() + settings.all > 1)
    throw UsageError("--channel, --response and --all choose one trace each; give one of them", "waveform");
  ServerSession server(settings);
  auto table = read_waveform(server, settings);
  // The file is written before the summary, so a failed write throws before any field is shown.
  if (settings.output_file) {
    write_user_file(*settings.output_file, table.csv());
    output.field("File", "file", std::filesystem::absolute(*settings.output_file).string());
    output.field("Columns", "columns", table.headings());
    output.field("Points", "points", std::to_string(table.points()));
    return;
  }
  // In text mode the CSV itself is the output.
  if (!output.json()) return output.text(table.csv());
  output.structured("columns", {}, table.headings());
  output.structured("rows", {}, table.rows_json());
}

// The option names this command accepts, passed into its Command.
constexpr std::string_view kOptions[] = {"resource", "io-progid", "timeout", "detect-device-errors",
                                         "channel",  "response",  "all",     "output"};

}  // namespace

WaveformTable read_waveform(const ServerSession& server, const Settings& settings) {
  WaveformTable table;
  // --all needs no branch of its own: with neither --channel nor --response, every trace is read,
  // so --all alone and no choice behave alike.
  if (!settings.channel && !settings.response) {
    auto all = server.call("GetAllWaveformData");
    if (auto* data = all.out("Data")) table.add(std::move(*data));
    else throw launch::Failure(com::E_UNEXPECTED, {"The server returned no waveform data."});
    return table;
  }
  const bool response = settings.response.has_value();
  // The first argument is the number from whichever option was given; the second is 1 for a
  // response and 0 for a channel.
  auto one = server.call("GetWaveformData", {com::Variant(response ? *settings.response : *settings.channel),
                                             com::Variant(std::int32_t{response ? 1 : 0})});
  auto* time = one.out("Time");
  auto* data = one.out("Data");
  if (!time || !data) throw launch::Failure(com::E_UNEXPECTED, {"The server returned no waveform data."});
  // Time is added before Data so that it forms the table's first column.
  table.add(std::move(*time));
  table.add(std::move(*data));
  return table;
}

const Command& waveform_command() {
  static const Command command{"waveform",
                               "",
                               "write the acquired traces as CSV",
                               "Reads the acquired traces from the instrument and writes them as CSV: a heading row\n"
                               "(Time, then Chan1, Chan2, ... or Resp1, ...), then one row per point, the numbers in\n"
                               "their shortest form that reads back exactly. By default every switched-on channel\n"
                               "shares one time column (--all); --channel N or --response N read one trace with its\n"
                               "own time axis. Without -o the table goes to standard output.",
                               kOptions,
                               0,
                               0,
                               run};
  return command;
}

}  // namespace zdx
