/*
 * Serves the measurement queries. A fixed table maps each header to a quantity, a source rule and
 * up to two sets of qualifier keywords, and one shared handler finds its row by the tag it was
 * registered with. parse_request turns the query's arguments into a quantity, options and an
 * optional source. measure then settles the source: the query's own, the :MEAS:SOUR setting, or
 * for histogram rows the histogram source. It hands that source's trace to MeasurementEngine
 * unless there is no data. measure_commands appends one query-only row per table entry, so the
 * order of kRows fixes each tag.
 */
#include "commands.h"

#include <array>
#include <cctype>
#include <optional>

#include "device.h"
#include "measurement_engine.h"
#include "replies.h"
#include "scpi_error.h"

namespace gpibsim::detail {
namespace {

// What a qualifier argument of a measurement query sets.
enum class Target { kNone, kSingleCycle, kAc, kUnits, kJitterRms };

// The position of the keyword that matched, not the keyword itself, is what a qualifier stores.
struct Qualifier {
  Target target = Target::kNone;
  // Unused trailing entries stay empty; parse_request counts the non-empty prefix to know how many
  // picks are valid.
  std::array<std::string_view, 3> choices{};
};

enum class SourceRule {
  kMeasure,    // the ":MEAS:SOUR" source unless the query names one
  kHistogram,  // the histogram window source; the histogram must be on
};

// Qualifier slots a row leaves out default to Target::kNone and are skipped.
struct MeasureRow {
  std::string_view pattern;
  Quantity quantity;
  SourceRule rule = SourceRule::kMeasure;
  std::array<Qualifier, 2> qualifiers{};
};

// Picking CYCLe (index 1) sets single_cycle; DISPlay clears it.
constexpr Qualifier kVrmsRange{Target::kSingleCycle, {"DISPlay", "CYCLe"}};
constexpr Qualifier kVrmsCoupling{Target::kAc, {"DC", "AC"}};
constexpr Qualifier kPowerUnits{Target::kUnits, {"WATT", "DECibel"}};
constexpr Qualifier kWidthUnits{Target::kUnits, {"TIME", "RATio"}};
// All three picks are stored as the units index: RATio 0, DECibel 1, PERCent 2.
constexpr Qualifier kRatioUnits{Target::kUnits, {"RATio", "DECibel", "PERCent"}};
// This qualifier does not set an option; picking RMS swaps the quantity to kJitterRms.
constexpr Qualifier kJitterKind{Target::kJitterRms, {"PP", "RMS"}};
constexpr Qualifier kDcdUnits{Target::kUnits, {"TIME", "PERCent"}};

// A row's position here is its tag; measure_commands numbers the rows in this same order, so the
// order can change without breaking lookups.
constexpr MeasureRow kRows[] = {
    {"MEASure:VMAX", Quantity::kVmax},
    {"MEASure:VMIN", Quantity::kVmin},
    {"MEASure:VPP", Quantity::kVpp},
    {"MEASure:VTOP", Quantity::kVtop},
    {"MEASure:VBASe", Quantity::kVbase},
    {"MEASure:VAMPlitude", Quantity::kVamp},
    {"MEASure:VAVerage", Quantity::kVavg},
    {"MEASure:VRMS", Quantity::kVrms, SourceRule::kMeasure, {kVrmsRange, kVrmsCoupling}},
    {"MEASure:OVERshoot", Quantity::kOvershoot},
    {"MEASure:PREShoot", Quantity::kPreshoot},
    {"MEASure:RISetime", Quantity::kRiseTime},
    {"MEASure:FALLtime", Quantity::kFallTime},
    {"MEASure:PERiod", Quantity::kPeriod},
    {"MEASure:FREQuency", Quantity::kFrequency},
    {"MEASure:PWIDth", Quantity::kPositiveWidth},
    {"MEASure:NWIDth", Quantity::kNegativeWidth},
    {"MEASure:DUTYcycle", Quantity::kDutyCycle},
    {"MEASure:APOWer", Quantity::kAveragePower, SourceRule::kMeasure, {kPowerUnits}},
    {"MEASure:CGRade:EHEight", Quantity::kEyeHeight},
    {"MEASure:CGRade:AMPLitude", Quantity::kEyeAmplitude},
    {"MEASure:CGRade:EWIDth", Quantity::kEyeWidth, SourceRule::kMeasure, {kWidthUnits}},
    {"MEASure:CGRade:CROSsing", Quantity::kCrossing},
    {"MEASure:CGRade:ESN", Quantity::kSignalToNoise},
    {"MEASure:CGRade:ZLEVel", Quantity::kZeroLevel},
    {"MEASure:CGRade:OLEVel", Quantity::kOneLevel},
    {"MEASure:CGRade:JITTer", Quantity::kJitterPP, SourceRule::kMeasure, {kJitterKind}},
    {"MEASure:CGRade:BITRate", Quantity::kBitRate},
    {"MEASure:CGRade:DCDistortion", Quantity::kDutyCycleDistortion, SourceRule::kMeasure, {kDcdUnits}},
    {"MEASure:CGRade:ERATio", Quantity::kExtinctionRatio, SourceRule::kMeasure, {kRatioUnits}},
    {"MEASure:HISTogram:MEAN", Quantity::kHistMean, SourceRule::kHistogram},
    {"MEASure:HISTogram:MEDian", Quantity::kHistMedian, SourceRule::kHistogram},
    {"MEASure:HISTogram:HITS", Quantity::kHistHits, SourceRule::kHistogram},
    {"MEASure:HISTogram:STDDev", Quantity::kHistStdDev, SourceRule::kHistogram},
    {"MEASure:HISTogram:M1S", Quantity::kHistWithin1, SourceRule::kHistogram},
    {"MEASure:HISTogram:M2S", Quantity::kHistWithin2, SourceRule::kHistogram},
    {"MEASure:HISTogram:M3S", Quantity::kHistWithin3, SourceRule::kHistogram},
    {"MEASure:HISTogram:PEAK", Quantity::kHistPeak, SourceRule::kHistogram},
    {"MEASure:HISTogram:PP", Quantity::kHistPP, SourceRule::kHistogram},
};

// This is only a cheap shape test. "CHAN1" passes, while "CYCLe" and "RATio" fail because they do
// not end in a digit, so qualifiers that start with C or R are not mistaken for sources.
bool looks_like_source(std::string_view text) {
  return !text.empty() && (text.front() == 'C' || text.front() == 'c' || text.front() == 'R' ||
                           text.front() == 'r') &&
         std::isdigit(static_cast<unsigned char>(text.back()));
}

// The parsed form of one query: a quantity that a qualifier may replace, measurement options, and
// a source only when the query names one.
struct Request {
  Quantity quantity;
  MeasureOptions options;
  std::optional<Source> source;
};

// Arguments in any order: a source keyword and the row's qualifiers ("DISP, AC, CHAN1").
Request parse_request(const MeasureRow& row, const Call& c) {
  // The request starts from the row's quantity, default options and no source.
  Request r{row.quantity, {}, std::nullopt};
  // At most one source plus the two qualifiers a row can have.
  c.arguments.expect(0, 3);
  for (std::size_t i = 0; i < c.arguments.size(); ++i) {
    // Histogram rows never take a source here. A source-like argument falls through to the
    // qualifiers, and because histogram rows have none, it ends in kIllegalParameterValue.
    if (looks_like_source(c.arguments.raw(i)) && row.rule == SourceRule::kMeasure) {
      r.source = c.arguments.source(i);
      continue;
    }
    bool matched = false;
    for (const auto& q : row.qualifiers) {
      if (q.target == Target::kNone) continue;
      // n is the number of real choices, for example 2 for kVrmsRange and 3 for kRatioUnits.
      std::size_t n = 0;
      while (n < q.choices.size() && !q.choices[n].empty()) ++n;
      std::size_t pick = 0;
      try {
        // choice is given all three slots, including empty ones, so the result is checked against
        // n below.
        pick = c.arguments.choice(i, {q.choices[0], q.choices[1], q.choices[2]});
      } catch (const ScpiError&) {
        // A keyword that fits none of this qualifier's choices is tried against the row's next
        // qualifier.
        continue;
      }
      if (pick >= n) continue;
      matched = true;
      // A later argument overwrites an earlier one aimed at the same target, so "DC, AC" measures
      // with AC coupling.
      switch (q.target) {
        case Target::kSingleCycle: r.options.single_cycle = pick == 1; break;
        case Target::kAc: r.options.ac = pick == 1; break;
        case Target::kUnits: r.options.units = static_cast<int>(pick); break;
        case Target::kJitterRms:
          r.quantity = pick == 1 ? Quantity::kJitterRms : Quantity::kJitterPP;
          break;
        case Target::kNone: break;
      }
      // The first qualifier that accepts the argument claims it.
      break;
    }
    // The argument fits neither a source nor any qualifier of this row.
    if (!matched) throw ScpiError(ScpiCode::kIllegalParameterValue);
  }
  return r;
}

void measure(Device& d, Call& c) {
  // The tag was assigned in measure_commands as the row's index in kRows.
  const MeasureRow& row = kRows[c.tag];
  Request r = parse_request(row, c);
  const Settings& s = d.settings();
  Source source = r.source.value_or(s.measure_source);
  Measurement m;
  // Histogram rows always use the histogram source and axis from the settings.
  if (row.rule == SourceRule::kHistogram) {
    source = s.histogram_source;
    r.options.axis = s.histogram_axis;
  }
  // Turning the histogram off yields a no-data result rather than an error.
  if (row.rule == SourceRule::kHistogram && !s.histogram) {
    m = {kNoData, ResultCode::kNoDataOnScreen};
  } else if (!d.available(source)) {
    // An unavailable channel reports kNotDisplayed; other source kinds report kNoDataOnScreen.
    m = {kNoData, source.kind == Source::Kind::kChannel ? ResultCode::kNotDisplayed
                                                        : ResultCode::kNoDataOnScreen};
  } else {
    m = MeasurementEngine::measure(r.quantity, d.trace(source), s.mode, r.options);
  }
  // The :MEAS:SEND setting decides the reply's form.
  c.reply = measurement_reply(m, s.measure_send);
}

}  // namespace

std::vector<CommandRow> measure_commands() {
  std::vector<CommandRow> rows = {
      {"MEASure:SOURce",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = source_keyword(d.settings().measure_source);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // Changing the source does not alter any record, so cached traces are kept.
         d.settings_without_traces().measure_source = c.arguments.source(0);
       }},
      {"MEASure:SEND",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = one_zero(d.settings().measure_send);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().measure_send = c.arguments.boolean(0);
       }},
  };
  int tag = 0;
  // tag++ numbers the rows 0, 1, 2… in kRows order, which is how measure finds its row again.
  for (const auto& row : kRows) rows.push_back({std::string(row.pattern), measure, nullptr, tag++});
  return rows;
}

}  // namespace gpibsim::detail
