/*
 * Turns the enabled children of an annotation group into written rows. The group's name selects a
 * catalogue entry, and each enabled child is looked up by name among that entry's items and run.
 * An item is a Measurement, a Count, a list of TextLines, or a Handler with logic of its own. A
 * Measurement is one server reading, with arguments chosen by its Inputs, that is then scaled by
 * its units rule or written as the group's no-data text. The marker handlers record in the
 * context's marker flags which axes had no data, and Delta Measures reads those flags, so its
 * result depends on Marker 1 and Marker 2 having run earlier with the same context.
 */
#include "control/annotationitems.h"

#include <fmt/format.h>
#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace control {

namespace {

using com::Variant;

// The advance passed with every measurement row; text lines carry their own advance of 1 or 2.
constexpr std::int16_t kMeasurementAdvance = 3;
// Fixed units text for percentages; it is also what the '%' letter of the marker Y map stands for.
constexpr std::string_view kPercent = " (%)";

// Letter maps keyed by the first letter of an instrument units word. A word whose letter is not
// listed, such as one starting with 'X', is written unscaled with the word itself as units.
constexpr std::array<LetterUnit, 4> kAmplitudeLetters{
    {{'V', UnitFamily::volts}, {'W', UnitFamily::watts}, {'U', UnitFamily::units}, {'A', UnitFamily::amps}}};
constexpr std::array<LetterUnit, 6> kHistogramLetters{{{'V', UnitFamily::volts},
                                                       {'W', UnitFamily::watts},
                                                       {'A', UnitFamily::amps},
                                                       {'U', UnitFamily::units},
                                                       {'D', UnitFamily::meters},
                                                       {'S', UnitFamily::seconds}}};
// Both 'D' and 'M' select meters here.
constexpr std::array<LetterUnit, 4> kMarkerXLetters{
    {{'S', UnitFamily::seconds}, {'D', UnitFamily::meters}, {'U', UnitFamily::units}, {'M', UnitFamily::meters}}};
constexpr std::array<LetterUnit, 6> kMarkerYLetters{{{'V', UnitFamily::volts},
                                                     {'W', UnitFamily::watts},
                                                     {'A', UnitFamily::amps},
                                                     {'O', UnitFamily::ohms},
                                                     {'%', kPercent},
                                                     {'U', UnitFamily::units}}};
// 'D' gives the fixed text "Dec". It has no parentheses, so per_division returns empty and the
// scale row keeps "Dec" unchanged.
constexpr std::array<LetterUnit, 6> kVerticalScaleLetters{{{'V', UnitFamily::volts},
                                                           {'W', UnitFamily::watts},
                                                           {'A', UnitFamily::amps},
                                                           {'S', UnitFamily::seconds},
                                                           {'U', UnitFamily::units},
                                                           {'D', std::string_view("Dec")}}};

}  // namespace

// Spans over the whole of each letter array above; the arrays have static storage, so the spans
// stay valid.
const LetterMap kAmplitudeMap{kAmplitudeLetters};
const LetterMap kHistogramMap{kHistogramLetters};
const LetterMap kMarkerXMap{kMarkerXLetters};
const LetterMap kMarkerYMap{kMarkerYLetters};
const LetterMap kVerticalScaleMap{kVerticalScaleLetters};

// Writes numbers without padding. For example, month 3, day 7, hour 9, minute 5 and second 2 give
// "Mar 7, " followed by the year and then " 9h 5m 2s".
std::string transfer_name(com::Date when) {
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto c = when.to_civil();
  // The month is taken as 1-based, so months 1 through 12 index Jan through Dec.
  return fmt::format("{} {}, {} {}h {}m {}s", kMonths[(c.month - 1) % 12], c.day, c.year, c.hour, c.minute, c.second);
}

namespace {

// ---- The data of the catalogue ----

// What a measurement passes before its ErrorMsg.
enum class Inputs { none, channel, channel_is_response, code, channel_code };
// The units word a letter map reads: the vertical one, or the histogram's axis word.
enum class Word { vertical, histogram };

struct FromWord {
  // The word is fetched from the server each time a value is expressed, so every measurement makes
  // its own units query.
  const LetterMap* map;
  Word word;
};
// One option gives a family; any other is written unscaled with the fixed text, or with
// its own name in parentheses when there is none.
struct ByOption {
  // For example, Eye Width with option "Ratio" has empty otherwise text, so it is written unscaled
  // with " (Ratio)". AveragePower with "dBm" is written with " (dBm)".
  std::string_view option;
  UnitFamily family;
  std::string_view otherwise;
};
using ItemUnits = std::variant<UnitFamily, std::string_view, FromWord, ByOption>;

struct OptionCode {
  // Pairs a selected option with the code sent to the server; an option not in the list sends an
  // empty code.
  std::string_view option;
  std::string_view code;
};

struct Measurement {
  std::string_view path;
  Inputs inputs;
  ItemUnits units;
  // With no codes, an item using Inputs::code or Inputs::channel_code sends an empty code string.
  std::span<const OptionCode> codes = {};
};

// A value written as the server gives it, with no units and no "no data" test.
struct Count {
  // A numeric Count writes the raw reading even when it equals kNoData.
  std::string_view path;
  bool text = false;
};

// One line of a text item: prefix + the server's text (or the prefix alone).
struct TextLine {
  std::string_view prefix;
  // An empty path writes the prefix alone, with no server query.
  std::string_view path;
  std::int16_t advance;
};

using Handler = void (*)(ItemContext&, const AnnotationNode& item);
using Action = std::variant<Measurement, Count, std::span<const TextLine>, Handler>;

struct ItemSpec {
  // The name must equal the child node's name exactly, because find_item compares whole strings.
  std::string_view name;
  Action action;
};

struct GroupSpec {
  std::string_view name;
  bool channel_in_heading = false;
  // The text written when a Measurement reads kNoData; Histogram Measures uses "No data" instead.
  std::string_view no_data = "N/A";
  std::span<const ItemSpec> items = {};
  // Groups whose children are options: each enabled one is an item of its own.
  Handler per_option = nullptr;
};

// ---- Helpers of the items ----

void write_line(ItemContext& c, std::string_view text, std::int16_t advance) {
  // The line's text goes in the label column, with an empty-string value and no units.
  c.out.WriteItem(text, Variant(std::string()), "", advance);
}

void write_value(ItemContext& c, std::string_view label, const Scaled& s) {
  // The scaled value goes in the value column and its units text in the units column.
  c.out.WriteItem(label, Variant(s.value), s.units, kMeasurementAdvance);
}

void write_no_data(ItemContext& c, std::string_view label, std::string_view text) {
  c.out.WriteItem(label, Variant(text), "", kMeasurementAdvance);
}

Variant channel_arg(const ItemContext& c) { return Variant(c.settings.channel); }

std::string vertical_word(const ItemContext& c) { return c.server.word("Utilities.WaveformYUnits"); }
std::string horizontal_word(const ItemContext& c) { return c.server.word("Utilities.WaveformXUnits"); }

// An axis word starting with 'H' takes the horizontal units word; any other word, including an
// empty one, takes the vertical units word.
std::string histogram_word(const ItemContext& c) {
  auto axis = c.server.word("Measure.Histogram.Axis");
  return axis.starts_with('H') ? horizontal_word(c) : vertical_word(c);
}

// The first matching option wins; no match gives an empty code.
std::string_view code_of(std::span<const OptionCode> codes, std::string_view option) {
  for (const auto& oc : codes)
    if (oc.option == option) return oc.code;
  return {};
}

// A family scales the value, and a fixed text leaves it unscaled. FromWord reads the instrument
// word and lets its letter map decide. ByOption scales only when the selected option equals its
// option exactly.
Scaled express_units(const ItemContext& c, const ItemUnits& units, std::string_view option, double value) {
  return std::visit(
      [&](const auto& u) -> Scaled {
        using U = std::decay_t<decltype(u)>;
        if constexpr (std::is_same_v<U, UnitFamily>) {
          return scale(u, value);
        } else if constexpr (std::is_same_v<U, std::string_view>) {
          return {value, std::string(u)};
        } else if constexpr (std::is_same_v<U, FromWord>) {
          return express(*u.map, u.word == Word::vertical ? vertical_word(c) : histogram_word(c), value);
        } else {
          if (option == u.option) return scale(u.family, value);
          // An option with no otherwise text is named in parentheses; for example, "Ratio" becomes
          // " (Ratio)".
          return {value, u.otherwise.empty() ? fmt::format(" ({})", option) : std::string(u.otherwise)};
        }
      },
      units);
}

void measure(ItemContext& c, const AnnotationNode& item, const Measurement& m, std::string_view no_data) {
  // The option is read before the arguments are built, because both the code argument and the
  // ByOption units depend on it.
  std::string option = selected_option(item);
  Variant code(code_of(m.codes, option));
  std::vector<Variant> args;
  switch (m.inputs) {
    case Inputs::none: break;
    case Inputs::channel: args = {channel_arg(c)}; break;
    case Inputs::channel_is_response:
      // The response flag is sent as the integer 1 or 0, not as a boolean.
      args = {channel_arg(c), Variant(std::int32_t{c.settings.channel_is_response ? 1 : 0})};
      break;
    case Inputs::code: args = {code}; break;
    case Inputs::channel_code: args = {channel_arg(c), code}; break;
  }
  double value = c.server.reading(m.path, std::move(args));
  // The reading is compared exactly against the kNoData sentinel, and the group's text is written
  // in its place.
  if (value == kNoData) return write_no_data(c, item.name, no_data);
  write_value(c, item.name, express_units(c, m.units, option, value));
}

void count(ItemContext& c, const AnnotationNode& item, const Count& m) {
  // Unlike measure, no kNoData test and no units are applied.
  Variant value = m.text ? Variant(c.server.text(m.path)) : Variant(c.server.reading(m.path));
  c.out.WriteItem(item.name, value, "", kMeasurementAdvance);
}

void text_lines(ItemContext& c, std::span<const TextLine> lines) {
  for (const auto& line : lines) {
    std::string text(line.prefix);
    if (!line.path.empty()) text += c.server.word(line.path);
    write_line(c, text, line.advance);
  }
}

// ---- Items with logic of their own ----

enum class Side { left, right };

// Writes three lines: a heading, the model, and the serial number. The last line has advance 2.
void module_lines(ItemContext& c, Side side) {
  bool right = side == Side::right;
  write_line(c, right ? "Right Module" : "Left Module", 1);
  auto model = c.server.text(right ? "Utilities.RightModuleModel" : "Utilities.LeftModuleModel");
  auto first3 = std::string_view(model).substr(0, 3);
  // A model text beginning with "Not" or "NOT" writes None for both fields and skips the
  // serial-number query. A model shorter than three characters never matches.
  if (first3 == "Not" || first3 == "NOT") {
    write_line(c, "Model: None", 1);
    write_line(c, "Serial Number: None", 2);
    return;
  }
  write_line(c, "Model: " + model, 1);
  auto serial = c.server.text(right ? "Utilities.RightModuleSerialNumber" : "Utilities.LeftModuleSerialNumber");
  write_line(c, "Serial Number: " + serial, 2);
}

void instrument_mode(ItemContext& c, const AnnotationNode&) {
  static constexpr std::array<std::string_view, 3> kModes{"Oscilloscope Mode", "Eye/Mask Mode", "TDR/TDT Mode"};
  // A mode outside 0 to 2 writes an empty line; a negative mode wraps to a large size_t and gets
  // the same result.
  auto mode = static_cast<std::size_t>(c.settings.mode);
  write_line(c, mode < kModes.size() ? kModes[mode] : std::string_view(), 2);
}

void date_time(ItemContext& c, const AnnotationNode&) { write_line(c, transfer_name(c.settings.measurement_time), 2); }

// A scale row with its per-division units; when the units text has nothing to divide (a
// word without a family, or "Dec"), the value stays unscaled with that text as it is.
void write_per_division(ItemContext& c, std::string_view label, const Scaled& s) {
  // For example, " (nS)" becomes " (nS/div)". Units without parentheses give an empty result, and
  // the units are then written as they are.
  auto per_div = per_division(s.units);
  c.out.WriteItem(label, Variant(s.value), per_div.empty() ? std::string_view(s.units) : std::string_view(per_div),
                  kMeasurementAdvance);
}

std::string resp_label(const ItemContext& c, std::string_view what) {
  // For example, resp 2 with "Rise Time" gives "Resp 2 Rise Time".
  return fmt::format("Resp {} {}", c.settings.resp, what);
}

std::vector<Variant> module_resp(const ItemContext& c) {
  // Both TDR queries take the module and the response number as arguments.
  return {Variant(c.settings.module), Variant(c.settings.resp)};
}

// A response's scale (per division) and position come from the TDR queries.
struct ResponseScaling {
  // The family scales both the scale reading and the position reading; only the scale row is
  // written per division.
  UnitFamily family;
  std::string_view scale_path, scale_label, position_path, position_label;
};
constexpr ResponseScaling kResponseHorizontal{UnitFamily::seconds, "Timebase.TDRHorzRange", "Horizontal Scale",
                                              "Timebase.TDRHorzPos", "Horizontal Position"};
constexpr ResponseScaling kResponseVertical{UnitFamily::volts, "Timebase.TDRVertRange", "Vertical Scale",
                                            "Timebase.TDRVertOffset", "Vertical Offset"};

void response_scaling(ItemContext& c, const ResponseScaling& r) {
  write_per_division(c, resp_label(c, r.scale_label), scale(r.family, c.server.reading(r.scale_path, module_resp(c))));
  write_value(c, resp_label(c, r.position_label), scale(r.family, c.server.reading(r.position_path, module_resp(c))));
}

void horizontal_scaling(ItemContext& c, const AnnotationNode&) {
  // A response channel is described only by the TDR range and position queries.
  if (c.settings.channel_is_response) return response_scaling(c, kResponseHorizontal);
  auto tu = c.server.text("Timebase.TimebaseUnits");
  // Timebase units text beginning with 'T' is scaled as seconds. Any other text is written
  // unscaled as "(bits)", with no leading space. The same units text is sent as the argument of
  // both timebase queries.
  bool time = tu.starts_with('T');
  double scale_value = c.server.reading("Timebase.TimebaseScale", {Variant(tu)});
  if (time) write_per_division(c, "Time Base Scale", scale(UnitFamily::seconds, scale_value));
  else c.out.WriteItem("Time Base Scale", Variant(scale_value), "(bits)", kMeasurementAdvance);
  double delay = c.server.reading("Timebase.TimebaseDelay", {Variant(tu)});
  write_value(c, "Time Base Delay", time ? scale(UnitFamily::seconds, delay) : Scaled{delay, "(bits)"});
}

void vertical_scaling(ItemContext& c, const AnnotationNode&) {
  if (c.settings.channel_is_response) return response_scaling(c, kResponseVertical);
  auto word = vertical_word(c);
  // The channel object is fetched once, and both its scale and its offset are read from it.
  auto channel = c.server.object("Channels.Item", {channel_arg(c)});
  auto s = express(kVerticalScaleMap, word, channel.reading("ChannelScale"));
  auto per_div = per_division(s.units);
  // When per-division units exist, they move into the label and the units column is left empty.
  // For example, units " (nS)" give the label "Chn 1 Scale  (nS/div)". Otherwise the label ends in
  // a space and the units go in their own column.
  if (per_div.empty())
    c.out.WriteItem(fmt::format("Chn {} Scale ", c.settings.channel), Variant(s.value), s.units, kMeasurementAdvance);
  else
    c.out.WriteItem(fmt::format("Chn {} Scale {}", c.settings.channel, per_div), Variant(s.value), "",
                    kMeasurementAdvance);
  write_value(c, fmt::format("Chn {} Offset ", c.settings.channel),
              express(kVerticalScaleMap, word, channel.reading("ChannelOffset")));
}

void response_rise_time(ItemContext& c, const AnnotationNode&) {
  write_value(c, resp_label(c, "Rise Time"),
              scale(UnitFamily::seconds, c.server.reading("Timebase.TDRRiseTime", module_resp(c))));
}

void duty_cycle_distortion(ItemContext& c, const AnnotationNode& item) {
  // Only the options "Time" and "%" query the server; "Time" is scaled as seconds, and every other
  // option is written with " (%)".
  auto option = selected_option(item);
  double value = 0;
  if (option == "Time") value = c.server.reading("Measure.Time.DutyCycleDistortionTime");
  else if (option == "%") value = c.server.reading("Measure.Time.DutyCycleDistortionPerc");
  if (value == kNoData) return write_no_data(c, item.name, "N/A");
  write_value(c, item.name,
              option == "Time" ? scale(UnitFamily::seconds, value) : Scaled{value, std::string(kPercent)});
}

// Runs once per enabled option child, so the child's name is the option. The row's label is
// "Extinction Ratio" whichever option it is.
void extinction_ratio(ItemContext& c, const AnnotationNode& option) {
  struct Choice {
    std::string_view option, code, name;
  };
  static constexpr std::array<Choice, 3> kChoices{
      {{"Ratio", "RAT", "Ratio"}, {"Decib", "DEC", "Dec"}, {"%", "PERC", "%"}}};
  // An option not in the table sends an empty code and shows its own name as the units. A known
  // option sends its code; for example, "Decib" sends "DEC" and is shown with " (Dec)".
  Choice chosen{option.name, "", option.name};
  for (const auto& choice : kChoices)
    if (choice.option == option.name) chosen = choice;
  double value = c.server.reading("Measure.ExtinctionRatio", {channel_arg(c), Variant(chosen.code)});
  if (value == kNoData) return write_no_data(c, "Extinction Ratio", "N/A");
  c.out.WriteItem("Extinction Ratio", Variant(value), fmt::format(" ({})", chosen.name), kMeasurementAdvance);
}

// ---- Markers ----

struct MarkerAxis {
  std::string_view member;  // "X1"
  std::string_view name;  // "x1"
  // Points at the MarkerFlags member that records that this axis had no data, for delta_measures
  // to read.
  bool MarkerFlags::*off;
  bool horizontal;
};

std::string marker_word(const ItemContext& c, bool horizontal) {
  // A response channel uses fixed words, which select seconds through the X map's 'S' and volts
  // through the Y map's 'V'.
  if (c.settings.channel_is_response) return horizontal ? "SECONDS" : "VOLTS";
  return horizontal ? horizontal_word(c) : vertical_word(c);
}

void marker_axis(ItemContext& c, const MarkerAxis& axis) {
  double value = c.server.reading(fmt::format("Measure.Marker.{}", axis.member));
  // A marker axis with no data is written as "Off" and flagged, so the matching delta shows "N/A".
  if (value == kNoData) {
    c.out.WriteItem(axis.name, Variant("Off"), "", kMeasurementAdvance);
    c.markers.*axis.off = true;
    return;
  }
  auto s = express(axis.horizontal ? kMarkerXMap : kMarkerYMap, marker_word(c, axis.horizontal), value);
  write_value(c, fmt::format("{} ", axis.name), s);
}

template <int N>
void marker(ItemContext& c, const AnnotationNode&) {
  // The source is set on the server before the axes are read. Both flags are cleared first, so
  // that an "Off" recorded on an earlier pass does not carry over.
  static_assert(N == 1 || N == 2);
  auto source = c.server.word(N == 1 ? "Measure.Marker.MarkerSource1" : "Measure.Marker.MarkerSource2");
  c.server.call("Utilities.setSource", {Variant(source)});
  MarkerAxis x{N == 1 ? "X1" : "X2", N == 1 ? "x1" : "x2", N == 1 ? &MarkerFlags::x1_off : &MarkerFlags::x2_off, true};
  MarkerAxis y{N == 1 ? "Y1" : "Y2", N == 1 ? "y1" : "y2", N == 1 ? &MarkerFlags::y1_off : &MarkerFlags::y2_off, false};
  c.markers.*x.off = false;
  c.markers.*y.off = false;
  marker_axis(c, x);
  marker_axis(c, y);
}

void delta_measures(ItemContext& c, const AnnotationNode&) {
  // A delta with a marker off, or with no reading of its own, has no value; 1/DeltaX then
  // has none either (nor for a DeltaX of 0).
  std::optional<double> dx;
  // Kept from the DeltaX reading because only a horizontal word starting with 'S' lets 1/DeltaX be
  // written.
  std::string horizontal;
  if (c.markers.x1_off || c.markers.x2_off) {
    write_no_data(c, "DeltaX", "N/A");
  } else if (double v = c.server.reading("Measure.Marker.DeltaX"); v == kNoData) {
    write_no_data(c, "DeltaX", "N/A");
  } else {
    dx = v;
    horizontal = marker_word(c, true);
    write_value(c, "DeltaX ", express(kMarkerXMap, horizontal, v));
  }
  if (c.markers.y1_off || c.markers.y2_off) {
    write_no_data(c, "DeltaY", "N/A");
  } else if (double v = c.server.reading("Measure.Marker.DeltaY"); v == kNoData) {
    write_no_data(c, "DeltaY", "N/A");
  } else {
    write_value(c, "DeltaY ", express(kMarkerYMap, marker_word(c, false), v));
  }
  // In TDR mode no 1/DeltaX row is written at all, although the two delta rows before it already
  // were.
  if (c.server.number("GetInstrumentMode") == static_cast<std::int32_t>(InstrumentMode::tdr)) return;
  // For example, a DeltaX of 2e-9 with the word "SECONDS" gives 5e8, which is scaled as hertz.
  if (dx && *dx != 0 && horizontal.starts_with('S')) write_value(c, "1/DeltaX ", scale(UnitFamily::hertz, 1 / *dx));
  else write_no_data(c, "1/DeltaX", "N/A");
}

// ---- TDR stimulus ----

std::string stimulus(std::string_view info, Side side) {
  // Maps the instrument's module info text by its leading letters. "OF" gives Off. "ON" followed
  // by three or more characters gives both channels of the side. "ON2" on the left or "ON4" on the
  // right gives that channel only, and any other three- or four-character "ON" text gives the
  // side's other channel. The bare "ON" and any unknown prefix are returned unchanged.
  bool right = side == Side::right;
  auto first2 = info.substr(0, 2);
  if (first2 == "OF") return "Stimulus: Off";
  if (first2 == "ON") {
    if (info.size() >= 5) return right ? "Stimulus: 3 And 4" : "Stimulus: 1 And 2";
    if (info.size() >= 3) {
      if (info.substr(0, 3) == (right ? "ON4" : "ON2")) return right ? "Stimulus: 4 Only" : "Stimulus: 2 Only";
      return right ? "Stimulus: 3 Only" : "Stimulus: 1 Only";
    }
    return std::string(info);
  }
  if (first2 == "DI") return "Stimulus: Differential";
  if (first2 == "CO") return "Stimulus: Common Mode";
  if (first2 == "EX") return "Stimulus: External";
  return std::string(info);
}

void tdr_module(ItemContext& c, Side side) {
  bool right = side == Side::right;
  std::string value = "Stimulus: N/A";
  // The module info is queried only when the module setting differs from 2 for the right side or
  // from 4 for the left; otherwise "Stimulus: N/A" is written.
  if (c.settings.module != (right ? 2 : 4))
    value = stimulus(c.server.text(right ? "Measure.TDR.RightModuleInfo" : "Measure.TDR.LeftModuleInfo"), side);
  c.out.WriteItem(right ? "Right Module" : "Left Module", Variant(value), "", kMeasurementAdvance);
}

// ---- The catalogue ----

constexpr std::array<TextLine, 4> kMainframe{{{"", "Utilities.InstrumentManufacturer", 1},
                                              {"Ormelin ZDX ", "Utilities.InstrumentModel", 1},
                                              {"Version:  ", "Utilities.InstrumentFirmwareVersion", 1},
                                              {"Serial Number: ", "Utilities.InstrumentSerialNumber", 2}}};

// The order of these arrays affects only lookup; rows are written in the order of the group's
// children.
const std::array<ItemSpec, 5> kGeneralInformation{{
    {"Mainframe", std::span<const TextLine>(kMainframe)},
    {"Right Module", Handler([](ItemContext& c, const AnnotationNode&) { module_lines(c, Side::right); })},
    {"Left Module", Handler([](ItemContext& c, const AnnotationNode&) { module_lines(c, Side::left); })},
    {"Instrument Mode", Handler(instrument_mode)},
    {"Date/Time", Handler(date_time)},
}};

const std::array<ItemSpec, 3> kTraceConfiguration{{
    {"Horizontal Scaling", Handler(horizontal_scaling)},
    {"Vertical Scaling", Handler(vertical_scaling)},
    {"Response Rise Time", Handler(response_rise_time)},
}};

constexpr std::array<OptionCode, 2> kEyeWidthCodes{{{"Time", "TIME"}, {"Ratio", "RAT"}}};
constexpr std::array<OptionCode, 2> kAvgPowerCodes{{{"Watt", "WATT"}, {"dBm", "DEC"}}};
constexpr std::array<OptionCode, 2> kRmsCodes{{{"Entire Display", "DISP"}, {"Single Cycle", "CYCL"}}};

const FromWord kAmplitudeWord{&kAmplitudeMap, Word::vertical};
const FromWord kHistogramWord{&kHistogramMap, Word::histogram};

// Every name here must match the child node's name exactly, or the child is skipped.
const std::array<ItemSpec, 12> kTimeMeasures{{
    {"Rise Time", Measurement{"Measure.Time.RiseTime", Inputs::channel_is_response, UnitFamily::seconds}},
    {"Fall Time", Measurement{"Measure.Time.FallTime", Inputs::channel_is_response, UnitFamily::seconds}},
    {"Period", Measurement{"Measure.Time.Period", Inputs::channel, UnitFamily::seconds}},
    {"Jitter p-p", Measurement{"Measure.Time.JitterPP", Inputs::channel, UnitFamily::seconds}},
    {"Jitter RMS", Measurement{"Measure.Time.JitterRMS", Inputs::channel, UnitFamily::seconds}},
    {"Bit Rate", Measurement{"Measure.Time.BitRate", Inputs::channel, UnitFamily::bits_per_second}},
    {"Eye Width",
     Measurement{"Measure.Time.EyeWidth", Inputs::code, ByOption{"Time", UnitFamily::seconds, ""}, kEyeWidthCodes}},
    {"Frequency", Measurement{"Measure.Time.Frequency", Inputs::channel, UnitFamily::hertz}},
    {"Positive Pulse Width", Measurement{"Measure.Time.PlusPulseWidth", Inputs::channel, UnitFamily::seconds}},
    {"Negative Pulse Width", Measurement{"Measure.Time.MinusPulseWidth", Inputs::channel, UnitFamily::seconds}},
    {"Duty Cycle", Measurement{"Measure.Time.DutyCycle", Inputs::channel, kPercent}},
    {"Duty Cycle Distortion", Handler(duty_cycle_distortion)},
}};

const std::array<ItemSpec, 16> kAmplitudeMeasures{{
    {"AveragePower", Measurement{"Measure.Amplitude.AvgPower", Inputs::channel_code,
                                 ByOption{"Watt", UnitFamily::watts, " (dBm)"}, kAvgPowerCodes}},
    {"AC V RMS", Measurement{"Measure.Amplitude.ACVrms", Inputs::channel_code, kAmplitudeWord, kRmsCodes}},
    {"DC V RMS", Measurement{"Measure.Amplitude.DCVrms", Inputs::channel_code, kAmplitudeWord, kRmsCodes}},
    {"Eye Amplitude", Measurement{"Measure.Amplitude.EyeAmplitude", Inputs::channel, kAmplitudeWord}},
    {"Eye Height", Measurement{"Measure.Amplitude.EyeHeight", Inputs::channel, kAmplitudeWord}},
    {"Overshoot", Measurement{"Measure.Amplitude.Overshoot", Inputs::channel, kPercent}},
    {"V amplitude", Measurement{"Measure.Amplitude.VAmptd", Inputs::channel, kAmplitudeWord}},
    {"V Peak to Peak", Measurement{"Measure.Amplitude.VPP", Inputs::channel, kAmplitudeWord}},
    {"Crossing Percentage", Measurement{"Measure.Amplitude.CrossingPercent", Inputs::channel, kPercent}},
    {"Signal-To-Noise", Measurement{"Measure.Amplitude.SignalToNoise", Inputs::channel, std::string_view()}},
    {"Zero Level", Measurement{"Measure.Amplitude.ZeroLevel", Inputs::channel, kAmplitudeWord}},
    {"One Level", Measurement{"Measure.Amplitude.OneLevel", Inputs::channel, kAmplitudeWord}},
    {"V Top", Measurement{"Measure.Amplitude.VTop", Inputs::channel, kAmplitudeWord}},
    {"V Base", Measurement{"Measure.Amplitude.VBase", Inputs::channel, kAmplitudeWord}},
    {"V Max", Measurement{"Measure.Amplitude.VMax", Inputs::channel, kAmplitudeWord}},
    {"V Min", Measurement{"Measure.Amplitude.VMin", Inputs::channel, kAmplitudeWord}},
}};

const std::array<ItemSpec, 3> kMarkers{{
    {"Marker 1", Handler(marker<1>)},
    {"Marker 2", Handler(marker<2>)},
    {"Delta Measures", Handler(delta_measures)},
}};

const std::array<ItemSpec, 9> kHistogramMeasures{{
    {"Mean", Measurement{"Measure.Histogram.Mean", Inputs::none, kHistogramWord}},
    {"Median", Measurement{"Measure.Histogram.Median", Inputs::none, kHistogramWord}},
    {"Hits", Measurement{"Measure.Histogram.Hits", Inputs::none, UnitFamily::hits}},
    {"Standard Deviation", Measurement{"Measure.Histogram.StandardDev", Inputs::none, kHistogramWord}},
    {"Mean += 1SD", Measurement{"Measure.Histogram.OneSD", Inputs::none, kPercent}},
    {"Mean += 2SD", Measurement{"Measure.Histogram.TwoSD", Inputs::none, kPercent}},
    {"Mean += 3SD", Measurement{"Measure.Histogram.ThreeSD", Inputs::none, kPercent}},
    {"Peak", Measurement{"Measure.Histogram.Peak", Inputs::none, UnitFamily::hits}},
    {"P-P", Measurement{"Measure.Histogram.PP", Inputs::none, kHistogramWord}},
}};

const std::array<ItemSpec, 3> kMaskTest{{
    {"Waveform Count", Count{"Measure.MaskTest.WaveformCount"}},
    {"Failed Samples", Count{"Measure.MaskTest.FailedSamples"}},
    {"Mask Name", Count{"Measure.MaskTest.MaskTestTitle", true}},
}};

const std::array<ItemSpec, 2> kTdrSetup{{
    {"Right Module", Handler([](ItemContext& c, const AnnotationNode&) { tdr_module(c, Side::right); })},
    {"Left Module", Handler([](ItemContext& c, const AnnotationNode&) { tdr_module(c, Side::left); })},
}};

// Extinction Ratio has no items; its per_option handler takes every enabled child instead. The
// flag after each name decides whether group_heading adds the channel.
const std::array<GroupSpec, 9> kGroups{{
    {"General Information", false, "N/A", kGeneralInformation},
    {"Trace Configuration", false, "N/A", kTraceConfiguration},
    {"Extinction Ratio", false, "N/A", {}, extinction_ratio},
    {"Time Measures", true, "N/A", kTimeMeasures},
    {"Amplitude Measures", true, "N/A", kAmplitudeMeasures},
    {"Markers", false, "N/A", kMarkers},
    {"Histogram Measures", false, "No data", kHistogramMeasures},
    {"Mask Test", true, "N/A", kMaskTest},
    {"TDR Setup", false, "N/A", kTdrSetup},
}};

const GroupSpec* find_group(std::string_view name) {
  // A linear search where the first match wins; an unknown name gives null.
  for (const auto& g : kGroups)
    if (g.name == name) return &g;
  return nullptr;
}

const ItemSpec* find_item(const GroupSpec& group, std::string_view name) {
  for (const auto& i : group.items)
    if (i.name == name) return &i;
  return nullptr;
}

// Dispatches on the item's action; the TextLine list is the only alternative left for the last
// branch.
void run(ItemContext& c, const GroupSpec& group, const ItemSpec& spec, const AnnotationNode& item) {
  std::visit(
      [&](const auto& action) {
        using A = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<A, Measurement>) measure(c, item, action, group.no_data);
        else if constexpr (std::is_same_v<A, Count>) count(c, item, action);
        else if constexpr (std::is_same_v<A, Handler>) action(c, item);
        else text_lines(c, action);
      },
      spec.action);
}

}  // namespace

std::string group_heading(std::string_view group, std::int32_t channel, bool channel_is_response) {
  // An unknown group, or one without a channel in its heading, returns the name unchanged. For
  // example, "Time Measures" with channel 2, not a response, gives "Time Measures ( Chn 2 )".
  const GroupSpec* spec = find_group(group);
  if (!spec || !spec->channel_in_heading) return std::string(group);
  return fmt::format("{} ( {} {} )", group, channel_is_response ? "Resp" : "Chn", channel);
}

void write_group_items(ItemContext& context, const AnnotationNode& group) {
  // An unknown group writes nothing; disabled children, and children whose names match no item,
  // are skipped without notice.
  const GroupSpec* spec = find_group(group.name);
  if (!spec) return;
  for (const auto& child : group.children) {
    if (!child.enabled) continue;
    if (spec->per_option) {
      spec->per_option(context, child);
    } else if (const ItemSpec* item = find_item(*spec, child.name)) {
      run(context, *spec, *item, child);
    }
  }
}

bool handles_item(std::string_view group, std::string_view item) {
  // A group with a per_option handler accepts any item name.
  const GroupSpec* spec = find_group(group);
  return spec && (spec->per_option || find_item(*spec, item));
}

}  // namespace control
