/*
 * Describes every option as one row of kOptions, pairing its names, value name, help text, global
 * flag and a setter. The parser finds rows through find_option() and find_short_option() and calls
 * the setter. Each setter checks the text, then sets one Settings field or throws UsageError. The
 * mode and image-format names are checked against kModes and kFormats, which also map them to the
 * server's numbers. option_help() renders chosen rows as aligned help lines.
 */
#include "option_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "com/ascii.h"
#include "com/quoted_text.h"
#include "office/cell_address.h"
#include "sim_command.h"
#include "usage_error.h"

namespace zdx {

namespace {

void set_resource(Settings& s, std::string_view v) {
  // Only emptiness is refused; any other text is stored unchecked.
  if (v.empty()) throw UsageError("--resource needs a resource name, such as GPIB0::7::INSTR");
  s.resource = v;
}

void set_io_prog_id(Settings& s, std::string_view v) {
  if (v.empty()) throw UsageError("--io-progid needs a ProgID, such as QorIONI488.GPIB");
  s.io_prog_id = v;
}

// The whole text must be the number: "50ms" or "1e3" are more likely mistakes than intent.
std::int32_t whole_number(std::string_view v, std::int32_t min, std::int32_t max, std::string_view what) {
  std::int32_t n = 0;
  // from_chars takes a leading '-' but no '+' or blank, so "+5" and " 5" fail, and a value beyond
  // the int32 range gives result_out_of_range.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Every failure names the bounds: "--channel 5" gives "--channel needs a channel from 1 to 4,
  // not" followed by the quoted "5".
  if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || n < min || n > max)
    throw UsageError(fmt::format("{} from {} to {}, not {}", what, min, max, com::QuotedText(v)));
  return n;
}

void set_timeout(Settings& s, std::string_view v) {
  // 0 passes the bound check and, per the help text, waits for ever.
  s.timeout_ms = whole_number(v, 0, INT32_MAX, "--timeout needs a whole number of milliseconds");
}

void set_channel(Settings& s, std::string_view v) { s.channel = whole_number(v, 1, 4, "--channel needs a channel"); }
void set_response(Settings& s, std::string_view v) {
  s.response = whole_number(v, 1, 4, "--response needs a response");
}
// The flag sets only all; any --channel or --response value given as well stays in place.
void set_all(Settings& s, std::string_view) { s.all = true; }

void set_output(Settings& s, std::string_view v) {
  if (v.empty()) throw UsageError("--output needs a file name");
  s.output_file = std::string(v);
}

void set_format(Settings& s, std::string_view v) {
  // image_format() is called only for its check and its number is dropped; the name is stored as
  // typed, e.g. "JPEG".
  image_format(v);
  s.format = std::string(v);
}

void set_detect_device_errors(Settings& s, std::string_view) { s.detect_device_errors = true; }
void set_sim(Settings& s, std::string_view) { s.sim = true; }

void set_sim_config(Settings& s, std::string_view v) {
  if (v.empty()) throw UsageError("--sim-config needs a file name");
  s.sim_config = std::string(v);
}

void set_json(Settings& s, std::string_view) { s.json = true; }

void set_listen(Settings& s, std::string_view v) {
  (void)listen_address(v);
  s.listen = std::string(v);
}

struct ModeName {
  std::string_view name;
  server::InstrumentMode mode;
};
// Row order sets the order of names in instrument_mode()'s message: "osc, eye or tdr".
constexpr ModeName kModes[] = {
    {"osc", server::InstrumentMode::oscilloscope},
    {"eye", server::InstrumentMode::eye},
    {"tdr", server::InstrumentMode::tdr},
};

void set_mode(Settings& s, std::string_view v) {
  // Like --format: checked by instrument_mode(), stored as the name typed.
  instrument_mode(v);
  s.mode = std::string(v);
}
void set_start_cell(Settings& s, std::string_view v) {
  // Checked by parsing alone; the stored text is the one typed.
  if (!office::CellAddress::parse(v))
    throw UsageError(
        fmt::format("--start-cell needs a cell address from A1 to XFD1048576, such as B3, not {}", com::QuotedText(v)));
  s.start_cell = std::string(v);
}

void choose_item(Settings& s, std::string_view v, bool enabled) {
  if (v.empty())
    throw UsageError(fmt::format("--{} needs an item path as zdx items prints it, such as \"Time Measures/Rise Time\"",
                                 enabled ? "enable" : "disable"));
  // Each --enable and --disable appends, so repeats are all kept in command-line order.
  s.item_choices.push_back({std::string(v), enabled});
}
void set_enable(Settings& s, std::string_view v) { choose_item(s, v, true); }
void set_disable(Settings& s, std::string_view v) { choose_item(s, v, false); }
void set_no_chart(Settings& s, std::string_view) { s.chart = false; }
void set_scientific(Settings& s, std::string_view) { s.scientific = true; }
void set_screenshot(Settings& s, std::string_view) { s.screenshot = true; }

void set_help(Settings& s, std::string_view) { s.help = true; }
void set_version(Settings& s, std::string_view) { s.version = true; }

// Only -r, -o and -h have short names. The fifth column is global, and only sim, sim-config, json,
// help and version set it; the others apply only to the commands that list them. Lookups return
// the first matching row.
constexpr OptionSpec kOptions[] = {
    {"resource", 'r', "NAME", "instrument to connect to (default $QOR_RESOURCE, else GPIB0::7::INSTR)", false,
     set_resource},
    {"io-progid", 0, "PROGID", "I/O component class (default: chosen by the resource name; QorIONI488.GPIB to search)",
     false, set_io_prog_id},
    {"timeout", 0, "MS",
     "I/O timeout in milliseconds once connected; 0 waits for ever, other values are rounded up to the next step of "
     "the bus "
     "timeout table (1, 3, 10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000), which a timeout names",
     false, set_timeout},
    {"detect-device-errors", 0, "", "check the instrument's event status after each operation", false,
     set_detect_device_errors},
    {"sim", 0, "", "use the simulated GPIB bus built with zdx", true, set_sim},
    {"sim-config", 0, "FILE", "configuration of the simulated bus (default $QOR_GPIBSIM_CONFIG)", true, set_sim_config},
    {"mode", 0, "MODE", "instrument mode: osc, eye or tdr", false, set_mode},
    {"channel", 0, "N", "channel N (1 to 4): the trace to read, the source of a transfer", false, set_channel},
    {"response", 0, "N", "TDR response N (1 to 4): the trace to read, the source of a transfer", false, set_response},
    {"all", 0, "", "every switched-on channel in one table, with a shared time column (the default)", false, set_all},
    {"output", 'o', "FILE",
     "write to FILE (transfer: the workbook, default ./zdx-data.xlsx; others: instead of standard output)", false,
     set_output},
    {"start-cell", 0, "CELL", "top-left cell of the transferred data (default A1)", false, set_start_cell},
    {"enable", 0, "PATH", "also write this group, item or option (a path as zdx items prints it; may be repeated)",
     false, set_enable},
    {"disable", 0, "PATH", "leave out this group, item or option (may be repeated; applied in order with --enable)",
     false, set_disable},
    {"no-chart", 0, "", "no chart over the waveform", false, set_no_chart},
    {"scientific", 0, "", "numbers in scientific notation (0.00E+00)", false, set_scientific},
    {"screenshot", 0, "", "eye/mask mode: the instrument's screen beside the data", false, set_screenshot},
    {"format", 0, "NAME", "image format: bmp, gif, wmf, emf, tif, jpg or png (default: by the file's extension)", false,
     set_format},
    {"listen", 0, "HOST:PORT", "where sim serve listens (default 127.0.0.1:5025; port 0: ports the system picks)",
     false, set_listen},
    {"json", 0, "", "print one JSON object instead of text", true, set_json},
    {"help", 'h', "", "show help (of a command, after its name)", true, set_help},
    {"version", 0, "", "show the version", true, set_version},
};

std::string left_column(const OptionSpec& o) {
  // Rows without a short name get four spaces, the width of "-r, ", so every "--name" starts in
  // the same column.
  std::string text = o.short_name ? fmt::format("-{}, ", o.short_name) : std::string("    ");
  text += fmt::format("--{}", o.name);
  if (o.takes_value()) text += fmt::format(" {}", o.value_name);
  return text;
}

}  // namespace

server::InstrumentMode instrument_mode(std::string_view name) {
  for (const auto& m : kModes)
    if (m.name == name) return m.mode;
  std::vector<std::string_view> names;
  for (const auto& m : kModes) names.push_back(m.name);
  // All names but the last are joined with ", " and the last follows " or ", so this needs at
  // least two rows in kModes.
  throw UsageError(fmt::format("--mode needs an instrument mode: {} or {}, not {}",
                               fmt::join(names.begin(), names.end() - 1, ", "), names.back(), com::QuotedText(name)));
}

struct FormatName {
  std::string_view name;
  std::int32_t format;
};
// The server's image formats; the numbers are those its SaveScreenImage takes.
constexpr FormatName kFormats[] = {{"bmp", 0},  {"gif", 3}, {"wmf", 4},  {"emf", 5}, {"tif", 6},
                                   {"tiff", 6}, {"jpg", 7}, {"jpeg", 7}, {"png", 8}};

std::int32_t image_format(std::string_view name) {
  for (const auto& f : kFormats)
    if (com::ascii::equals_nocase(f.name, name)) return f.format;
  // The message lists only the short spellings, though "tiff" and "jpeg" pass too.
  throw UsageError(fmt::format("--format needs an image format: bmp, gif, wmf, emf, tif, jpg or png, not {}",
                               com::QuotedText(name)));
}

std::string instrument_mode_name(std::int32_t mode) {
  for (const auto& m : kModes)
    if (static_cast<std::int32_t>(m.mode) == mode) return std::string(m.name);
  // A mode missing from kModes comes back as its decimal number, e.g. 7 gives "7".
  return std::to_string(mode);
}

std::span<const OptionSpec> option_table() { return kOptions; }

const OptionSpec* find_option(std::string_view name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& o) { return o.name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

const OptionSpec* find_short_option(char name) {
  auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const auto& o) { return name != 0 && o.short_name == name; });
  return it == std::end(kOptions) ? nullptr : &*it;
}

std::string option_help(std::span<const OptionSpec* const> options) {
  std::size_t width = 0;
  // Two passes: the first finds the widest left column, e.g. "-o, --output FILE" at 17 characters,
  // and the second pads every row to that width.
  for (const auto* o : options) width = std::max(width, left_column(*o).size());
  std::string text;
  // Each line gets a two-space indent, the padded left column, two more spaces, then the help
  // text.
  for (const auto* o : options) text += fmt::format("  {:<{}}  {}\n", left_column(*o), width, o->help);
  return text;
}

}  // namespace zdx
