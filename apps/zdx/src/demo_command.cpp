/*
 * Runs the demo. It opens a server session, prints the instrument's identity, and reads the
 * channel-1 readings that kReadings lists for the current mode. Then it makes the output folder,
 * writes the waveform of every channel as a CSV file and has the server save a screen image there.
 * measure() turns a failed reading into a row of its own, so one failure does not stop the demo. A
 * failure to make the folder, read the waveform or save the image ends the command by throwing.
 * Text lines and JSON are gathered side by side and handed to the output together.
 */
#include "demo_command.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "identify_command.h"
#include "option_table.h"
#include "server/instrumentmode.h"
#include "server_session.h"
#include "user_files.h"
#include "value_text.h"
#include "waveform_command.h"
#include "waveform_table.h"

namespace zdx {

namespace {

// This relative folder is used when no FOLDER argument is given, so it lands under the working
// directory.
constexpr std::string_view kDefaultFolder = "zdx-demo";
// What the instrument answers for a reading it cannot make.
constexpr double kNoData = 9.99999e37;

// One row of kReadings. The mode filters the rows, and the unit is appended to the shown value
// unless it is empty.
struct Reading {
  server::InstrumentMode mode;
  std::string_view label;
  std::string_view path;  // the member, with its arguments on channel 1
  std::string_view unit;
};

// The common readings of each mode, on channel 1.
constexpr Reading kReadings[] = {
    {server::InstrumentMode::oscilloscope, "Peak-to-peak voltage", "Measure.Amplitude.VPP(1)", "V"},
    {server::InstrumentMode::oscilloscope, "Amplitude", "Measure.Amplitude.VAmptd(1)", "V"},
    {server::InstrumentMode::oscilloscope, "Top", "Measure.Amplitude.VTop(1)", "V"},
    {server::InstrumentMode::oscilloscope, "Base", "Measure.Amplitude.VBase(1)", "V"},
    {server::InstrumentMode::oscilloscope, "Frequency", "Measure.Time.Frequency(1)", "Hz"},
    {server::InstrumentMode::oscilloscope, "Period", "Measure.Time.Period(1)", "s"},
    {server::InstrumentMode::oscilloscope, "Rise time", "Measure.Time.RiseTime(1,0)", "s"},
    {server::InstrumentMode::oscilloscope, "Fall time", "Measure.Time.FallTime(1,0)", "s"},
    {server::InstrumentMode::eye, "Eye height", "Measure.Amplitude.EyeHeight(1)", "V"},
    {server::InstrumentMode::eye, "Eye amplitude", "Measure.Amplitude.EyeAmplitude(1)", "V"},
    {server::InstrumentMode::eye, "Crossing", "Measure.Amplitude.CrossingPercent(1)", "%"},
    {server::InstrumentMode::eye, "Signal to noise", "Measure.Amplitude.SignalToNoise(1)", ""},
    {server::InstrumentMode::eye, "Jitter (RMS)", "Measure.Time.JitterRMS(1)", "s"},
    {server::InstrumentMode::eye, "Jitter (peak to peak)", "Measure.Time.JitterPP(1)", "s"},
    {server::InstrumentMode::eye, "Bit rate", "Measure.Time.BitRate(1)", "b/s"},
    {server::InstrumentMode::tdr, "Maximum", "Measure.Amplitude.VMax(1)", "V"},
    {server::InstrumentMode::tdr, "Minimum", "Measure.Amplitude.VMin(1)", "V"},
    {server::InstrumentMode::tdr, "Rise time", "Measure.Time.RiseTime(1,0)", "s"},
};

// One reading as "Label: value unit", its result text after it; a reading the instrument
// could not make says so instead of failing the whole demonstration.
nlohmann::ordered_json measure(const ServerSession& server, const Reading& r, std::vector<std::string>& lines) {
  // Every entry starts with name, path and unit. Either value and message, or value and error, are
  // added below.
  nlohmann::ordered_json j{{"name", r.label}, {"path", r.path}, {"unit", r.unit}};
  try {
    auto call = server.call(r.path);
    const auto* message = call.out("ErrorMsg");
    std::string note = message ? value_text(*message) : std::string();
    // A call that returns no result counts as a failed conversion and is shown as N/A.
    auto value = call.result ? call.result->value.to_r8() : com::Result<double>::fail(com::E_UNEXPECTED);
    // A failed conversion, or a value at or above kNoData, shows "N/A". With an empty unit only
    // the number is shown; otherwise the unit follows after a space, as in "Frequency: <number>
    // Hz".
    std::string shown = !value || *value >= kNoData ? std::string("N/A")
                        : r.unit.empty()            ? number_text(*value)
                                                    : fmt::format("{} {}", number_text(*value), r.unit);
    lines.push_back(fmt::format("  {}: {}{}", r.label, shown, note.empty() ? "" : fmt::format(" ({})", note)));
    // The JSON value is null in exactly the cases the text shows N/A, so the two outputs agree.
    j["value"] = value && *value < kNoData ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    j["message"] = note;
  } catch (const launch::Failure& f) {
    // The text keeps only the last line of the failure's description, while the JSON keeps every
    // line and the code.
    lines.push_back(fmt::format("  {}: failed: {}", r.label, f.lines().back()));
    j["value"] = nullptr;
    j["error"] = {{"code", f.code()}, {"description", f.lines()}};
  }
  return j;
}

void run(const Settings& settings, Output& output) {
  // The argument count is at most one, so arguments[0] is the only possible folder.
  const std::filesystem::path folder = settings.arguments.empty() ? std::string(kDefaultFolder) : settings.arguments[0];
  ServerSession server(settings);
  output.detail("resource", settings.resource);
  // The mode comes back as an integer and is compared below with each row's mode cast to the same
  // type.
  const auto mode = report_identity(server, output);

  std::vector<std::string> lines{"Readings of channel 1:"};
  auto readings = nlohmann::ordered_json::array();
  for (const auto& r : kReadings)
    if (static_cast<std::int32_t>(r.mode) == mode) readings.push_back(measure(server, r, lines));

  std::error_code ec;
  // The error_code overload is used, so an existing folder is no error, and any failure is
  // reported with the folder and the system's message.
  std::filesystem::create_directories(folder, ec);
  if (ec)
    throw launch::Failure(com::E_FAIL, {fmt::format("Cannot make the folder \"{}\".", folder.string()), ec.message()});
  // The paths are made absolute so that the printed paths, and the image path passed to the
  // server, do not depend on the working directory.
  const auto csv = std::filesystem::absolute(folder / "waveform.csv");
  const auto image = std::filesystem::absolute(folder / "screen.png");
  // A copy of the settings with channel and response cleared, so read_waveform reads every channel
  // whatever the settings held.
  Settings every_channel = settings;
  every_channel.channel.reset();
  every_channel.response.reset();
  auto table = read_waveform(server, every_channel);
  write_user_file(csv, table.csv());
  server.call("SaveScreenImage", {com::Variant(image.string()), com::Variant(kImageByExtension)});
  lines.push_back(fmt::format("Wrote {} ({} points of {})", csv.string(), table.points(),
                              fmt::format("{}", fmt::join(table.headings(), ", "))));
  lines.push_back(fmt::format("Wrote {}", image.string()));
  // The "files" entry has no text lines of its own; its paths are already printed among the
  // readings' lines.
  output.structured("readings", lines, std::move(readings));
  output.structured("files", {}, nlohmann::ordered_json::array({csv.string(), image.string()}));
}

}  // namespace

// The command is built once, on first use. It takes the connection options and zero or one
// argument.
const Command& demo_command() {
  static const Command command{"demo",
                               "[FOLDER]",
                               "connect, identify, measure, and save a waveform and the screen",
                               "The tour of zdx: connects to the instrument (with --sim, the simulated one),\n"
                               "prints who it is, measures the common readings of its current mode on channel 1\n"
                               "with their units, and writes the acquired waveform as waveform.csv and the screen\n"
                               "as screen.png into FOLDER (default ./zdx-demo), then prints what it wrote.",
                               kConnectionOptions,
                               0,
                               1,
                               run};
  return command;
}

}  // namespace zdx
