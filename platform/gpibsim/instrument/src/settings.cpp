/*
 * Stores and restores the instrument setup as text through a table of named fields. Each field has
 * a getter that formats one Settings member and a setter that parses and validates it; the table
 * is built once, on first use. serialize writes the magic line and then one "KEY=value" line per
 * field in table order. parse checks the magic, starts from default Settings and applies each line
 * through the setter with the same key. It rejects the whole setup on an unknown key, a line
 * without '=', or a value that fails. Absent keys keep their defaults, and for a repeated key the
 * last line wins.
 */
#include "settings.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "gpibsim/instrument.h"

namespace gpibsim::detail {
namespace {

// serialize writes this as the first line, and parse requires an exact match before reading
// anything else.
constexpr std::string_view kMagic = "TESSEN 47310 SETUP 1";
// Used only for the eye timebase: 2 / 2.48832e9 / 10 gives about 80.4 ps per division.
constexpr double kEyeBitRate = 2.48832e9;

// set returns false without touching Settings when the text does not parse or fails validation;
// parse relies on this to reject a line.
struct Field {
  std::string key;
  std::function<std::string(const Settings&)> get;
  std::function<bool(Settings&, std::string_view)> set;
};

std::optional<double> parse_double(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, trailing characters, infinities and NaN; std::from_chars also refuses a
  // leading '+' or blanks.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return {};
  return value;
}

// The enum value is the index into names, so names must list the keywords in enumerator order from
// 0; the setter needs an exact, case-sensitive match.
template <typename Enum, std::size_t N>
Field enum_field(std::string key, Enum Settings::*member,
                 const std::array<std::string_view, N>& names) {
  return {std::move(key),
          [member, names](const Settings& s) {
            return std::string(names[static_cast<std::size_t>(s.*member)]);
          },
          [member, names](Settings& s, std::string_view v) {
            for (std::size_t i = 0; i < N; ++i) {
              if (names[i] == v) {
                s.*member = static_cast<Enum>(i);
                return true;
              }
            }
            return false;
          }};
}

// A field reached through an accessor, for members inside arrays and nested structs.
template <typename T, typename Access>
Field field(std::string key, Access access, std::function<bool(T)> valid) {
  // The getter and setter use the same forms: doubles with 17 significant digits so they read back
  // exactly, bool as "1" or "0", integers in decimal, Source through source_keyword, strings
  // unchanged. The value is checked before it is assigned.
  return {std::move(key),
          [access](const Settings& s) {
            const T& value = access(s);
            if constexpr (std::is_same_v<T, double>) {
              return fmt::format("{:.17g}", value);
            } else if constexpr (std::is_same_v<T, bool>) {
              return std::string(value ? "1" : "0");
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              return fmt::format("{}", value);
            } else if constexpr (std::is_same_v<T, Source>) {
              return source_keyword(value);
            } else {
              return std::string(value);
            }
          },
          [access, valid](Settings& s, std::string_view text) {
            T value{};
            if constexpr (std::is_same_v<T, double>) {
              auto parsed = parse_double(text);
              if (!parsed) return false;
              value = *parsed;
            } else if constexpr (std::is_same_v<T, bool>) {
              if (text != "0" && text != "1") return false;
              value = text == "1";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
              if (ec != std::errc{} || end != text.data() + text.size()) return false;
            } else if constexpr (std::is_same_v<T, Source>) {
              // Accepts only the five-character forms "CHAN1".."CHAN4" and "RESP1".."RESP4" in
              // capitals; "chan1" and "CHANNEL1" are rejected.
              if (text.size() != 5 || text[4] < '1' || text[4] > '4') return false;
              const auto name = text.substr(0, 4);
              if (name != "CHAN" && name != "RESP") return false;
              value = {name == "CHAN" ? Source::Kind::kChannel : Source::Kind::kResponse,
                       text[4] - '0'};
            } else {
              value = std::string(text);
            }
            // An empty std::function, passed as {}, means no further check.
            if (valid && !valid(value)) return false;
            access(s) = value;
            return true;
          }};
}

// positive is the open range (0, 1e6); moderate is any magnitude below 1e6.
bool positive(double v) { return v > 0 && v < 1e6; }
bool moderate(double v) { return std::fabs(v) < 1e6; }
// At most 64 printable ASCII characters without '"', ',' or ';'; excluding control characters
// keeps a line feed out, so a title cannot split a serialized line.
bool printable(const std::string& v) {
  if (v.size() > 64) return false;
  for (char c : v) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == ',' || c == ';') return false;
  }
  return true;
}

// The table order is the serialization order, 50 fields in all; keys such as "CHAN1:SCAL" carry
// the 1-based index.
std::vector<Field> make_fields() {
  constexpr std::array<std::string_view, 3> modes{"OSC", "EYE", "TDR"};
  constexpr std::array<std::string_view, 2> units{"TIME", "BITS"};
  constexpr std::array<std::string_view, 2> axes{"VERT", "HOR"};
  std::vector<Field> f;
  f.push_back(enum_field("MODE", &Settings::mode, modes));
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = i + 1;
    f.push_back(field<bool>(fmt::format("CHAN{}:DISP", n),
                            [i](auto& s) -> auto& { return s.channels[i].display; }, {}));
    f.push_back(field<double>(fmt::format("CHAN{}:SCAL", n),
                              [i](auto& s) -> auto& { return s.channels[i].scale; }, positive));
    f.push_back(field<double>(fmt::format("CHAN{}:OFFS", n),
                              [i](auto& s) -> auto& { return s.channels[i].offset; }, moderate));
    f.push_back(field<bool>(fmt::format("RESP{}:DISP", n),
                            [i](auto& s) -> auto& { return s.responses[i].display; }, {}));
    f.push_back(field<double>(fmt::format("RESP{}:SCAL", n),
                              [i](auto& s) -> auto& { return s.responses[i].scale; }, positive));
    f.push_back(field<double>(fmt::format("RESP{}:OFFS", n),
                              [i](auto& s) -> auto& { return s.responses[i].offset; }, moderate));
    f.push_back(field<double>(fmt::format("RESP{}:RIS", n),
                              [i](auto& s) -> auto& { return s.responses[i].rise_time; }, positive));
  }
  // Written out by hand because the member is an array element; keys STIM2 and STIM4 select
  // stimulus[0] and stimulus[1], and the names must follow Stimulus enumerator order.
  constexpr std::array<std::string_view, 7> stimuli{"OFF", "ON1", "ON2", "ONBOTH", "DIFF", "COMM", "EXT"};
  for (std::size_t m = 0; m < 2; ++m) {
    f.push_back({fmt::format("STIM{}", m == 0 ? 2 : 4),
                 [m, stimuli](const Settings& s) {
                   return std::string(stimuli[static_cast<std::size_t>(s.stimulus[m])]);
                 },
                 [m, stimuli](Settings& s, std::string_view v) {
                   for (std::size_t i = 0; i < stimuli.size(); ++i) {
                     if (stimuli[i] == v) {
                       s.stimulus[m] = static_cast<Stimulus>(i);
                       return true;
                     }
                   }
                   return false;
                 }});
  }
  f.push_back(enum_field("TIM:UNITS", &Settings::time_units, units));
  f.push_back(field<double>("TIM:SCAL", [](auto& s) -> auto& { return s.time_scale; }, positive));
  f.push_back(field<double>("TIM:POS", [](auto& s) -> auto& { return s.time_position; }, moderate));
  f.push_back(field<std::string>("TIM:VIEW", [](auto& s) -> auto& { return s.time_view; },
                                 [](const std::string& v) { return v == "MAIN" || v == "WIND"; }));
  f.push_back(field<std::int64_t>("ACQ:POIN", [](auto& s) -> auto& { return s.points; },
                                  [](std::int64_t v) { return v >= kMinPoints && v <= kMaxPoints; }));
  f.push_back(field<bool>("HIST:MODE", [](auto& s) -> auto& { return s.histogram; }, {}));
  f.push_back(enum_field("HIST:AXIS", &Settings::histogram_axis, axes));
  f.push_back(field<Source>("HIST:SOUR", [](auto& s) -> auto& { return s.histogram_source; }, {}));
  f.push_back(field<bool>("MTES:TEST", [](auto& s) -> auto& { return s.mask_test; }, {}));
  f.push_back(field<std::string>("MTES:TITL", [](auto& s) -> auto& { return s.mask_title; },
                                 printable));
  f.push_back(field<bool>("MARK:STAT", [](auto& s) -> auto& { return s.markers.on; }, {}));
  f.push_back(field<Source>("MARK:X1Y1", [](auto& s) -> auto& { return s.markers.source1; }, {}));
  f.push_back(field<Source>("MARK:X2Y2", [](auto& s) -> auto& { return s.markers.source2; }, {}));
  f.push_back(field<double>("MARK:X1P", [](auto& s) -> auto& { return s.markers.x1; }, moderate));
  f.push_back(field<double>("MARK:X2P", [](auto& s) -> auto& { return s.markers.x2; }, moderate));
  f.push_back(field<Source>("MEAS:SOUR", [](auto& s) -> auto& { return s.measure_source; }, {}));
  f.push_back(field<bool>("MEAS:SEND", [](auto& s) -> auto& { return s.measure_send; }, {}));
  f.push_back(field<Source>("WAV:SOUR", [](auto& s) -> auto& { return s.waveform_source; }, {}));
  f.push_back(field<bool>("RUN", [](auto& s) -> auto& { return s.running; }, {}));
  return f;
}

const std::vector<Field>& fields() {
  // A function-local static, so the table is built on the first call and C++ makes that
  // initialization happen once even across threads.
  static const std::vector<Field> table = make_fields();
  return table;
}

}  // namespace

std::string_view mode_keyword(Mode mode) {
  constexpr std::array<std::string_view, 3> names{"OSC", "EYE", "TDR"};
  // Indexes by enumerator, matching the order of the modes table in make_fields.
  return names[static_cast<std::size_t>(mode)];
}

std::optional<Mode> parse_mode(std::string_view keyword) {
  // The match is exact and case-sensitive.
  if (keyword == "OSC") return Mode::kOscilloscope;
  if (keyword == "EYE") return Mode::kEye;
  if (keyword == "TDR") return Mode::kTdr;
  return {};
}

void apply_mode_timebase(Settings& settings) {
  // Every mode puts the position at 24 ns; only the scale differs: 1 ns, about 80.4 ps and 500 ps
  // per division.
  switch (settings.mode) {
    case Mode::kOscilloscope:
      settings.time_scale = 1e-9;
      settings.time_position = 24e-9;
      break;
    case Mode::kEye:  // two unit intervals across the screen
      // 2 / 2.48832e9 / 10 is about 8.04e-11 s, so the ten divisions span about 804 ps.
      settings.time_scale = 2.0 / kEyeBitRate / 10.0;
      settings.time_position = 24e-9;
      break;
    case Mode::kTdr:
      settings.time_scale = 500e-12;
      settings.time_position = 24e-9;
      break;
  }
}

// Lines are separated, not terminated, by line feeds: a bus that takes a final line feed
// for the message terminator cannot shorten the block.
std::string SetupCodec::serialize(const Settings& settings) {
  std::string out(kMagic);
  for (const auto& f : fields()) {
    out += '\n';
    out += f.key;
    out += '=';
    out += f.get(settings);
  }
  return out;
}

std::optional<Settings> SetupCodec::parse(std::string_view bytes) {
  const auto first = bytes.find('\n');
  // Text without any line feed is rejected, so the magic line alone is not a valid setup.
  if (first == std::string_view::npos || bytes.substr(0, first) != kMagic) return {};
  bytes.remove_prefix(first + 1);
  Settings settings;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    const auto line = bytes.substr(0, end);
    // When no line feed is left, the rest is the last line, so a final line feed is optional.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    const auto eq = line.find('=');
    // An empty line, such as one from "\n\n", has no '=' and rejects the setup.
    if (eq == std::string_view::npos) return {};
    const auto key = line.substr(0, eq);
    bool known = false;
    // A linear scan of the table for each line; keys compare exactly and case-sensitively.
    for (const auto& f : fields()) {
      if (f.key == key) {
        // A failing setter ends the parse, and values already set are discarded with the local
        // Settings.
        if (!f.set(settings, line.substr(eq + 1))) return {};
        known = true;
        break;
      }
    }
    if (!known) return {};
  }
  // Keys that never appeared keep their default values.
  return settings;
}

}  // namespace gpibsim::detail
