/*
 * Registers the histogram, mask test and marker headers as rows whose first lambda answers the
 * query form and whose second, where there is one, runs the command form. Each handler first
 * checks its argument count with expect; queries read d.settings() and build c.reply, and setters
 * write through settings_without_traces(). A marker reading is the nearest sample of the current
 * trace, and any value that cannot be produced is carried as kNoData and printed as the no-data
 * number.
 */
#include "commands.h"

#include <cmath>

#include "device.h"
#include "measurement_engine.h"
#include "replies.h"
#include "scpi_error.h"

namespace gpibsim::detail {
namespace {

// The value of a marker's source at time x: the nearest sample of the current record.
double marker_reading(Device& d, Source source, double x) {
  // Markers switched off, or a source that is not available, both read as no data.
  if (!d.settings().markers.on || !d.available(source)) return kNoData;
  const Trace& t = d.trace(source);
  // Rounds to the nearest sample: with x_origin -1e-9 and x_increment 1e-12, x = 0 gives index
  // 1000.
  const double index = std::round((x - t.x_origin) / t.x_increment);
  // Times before the first sample or past the last one read as no data; they are not clamped to
  // the ends of the record.
  if (index < 0 || index >= static_cast<double>(t.size())) return kNoData;
  return t.value(static_cast<std::size_t>(index));
}

// kNoData is printed as the fixed number 9.99999E+37, and every other value goes through nr3.
std::string reading(double value) { return value == kNoData ? "9.99999E+37" : nr3(value); }

double marker_time(const Call& c) {
  c.arguments.expect(1, 1);
  const double v = c.arguments.number(0);
  // Marker times must lie between -1 and 1 inclusive: -1.0 is accepted and 1.5 gives data out of
  // range.
  if (std::fabs(v) > 1.0) throw ScpiError(ScpiCode::kDataOutOfRange);
  return v;
}

}  // namespace

std::vector<CommandRow> analysis_commands() {
  return {
      {"HISTogram:MODE",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = on_off(d.settings().histogram);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().histogram = c.arguments.boolean(0);
       }},
      {"HISTogram:AXIS",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // Only kVertical answers VERT; any other axis value reports HOR.
         c.reply = d.settings().histogram_axis == HistogramAxis::kVertical ? "VERT" : "HOR";
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // The index of the matched keyword is cast straight to HistogramAxis, so this list must
         // keep the same order as that enum.
         d.settings_without_traces().histogram_axis =
             static_cast<HistogramAxis>(c.arguments.choice(0, {"VERTical", "HORizontal"}));
       }},
      {"HISTogram:WINDow:SOURce",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = source_keyword(d.settings().histogram_source);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().histogram_source = c.arguments.source(0);
       }},
      {"MTESt:TEST",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = one_zero(d.settings().mask_test);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         const bool on = c.arguments.boolean(0);
         // Read before the write so the counters reset only when the test goes from off to on;
         // sending ON while it is already on keeps the counts.
         const bool was_on = d.settings().mask_test;
         d.settings_without_traces().mask_test = on;
         if (on && !was_on) d.reset_mask_counters();
       }},
      {"MTESt:TITLe",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = d.settings().mask_title;
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         auto title = c.arguments.text(0);
         // The title travels back unquoted, so it may not hold the reply separators.
         if (title.empty() || title.size() > 64 ||
             title.find_first_of(",;\"\n\r") != std::string::npos) {
           // An empty title, one longer than 64 characters or one holding a separator all give the
           // same error and leave the old title in place.
           throw ScpiError(ScpiCode::kIllegalParameterValue);
         }
         d.settings_without_traces().mask_title = std::move(title);
       }},
      {"MTESt:COUNt:WAVeforms", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // This row is query only: it has no command handler, so the command form does not exist.
         c.reply = std::to_string(d.mask_waveforms());
       }},
      {"MTESt:COUNt:FSAMples", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = std::to_string(d.mask_failed_samples());
       }},
      {"MARKer:STATe",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = one_zero(d.settings().markers.on);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().markers.on = c.arguments.boolean(0);
       }},
      {"MARKer:X1Y1source",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = source_keyword(d.settings().markers.source1);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().markers.source1 = c.arguments.source(0);
       }},
      {"MARKer:X2Y2source",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = source_keyword(d.settings().markers.source2);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().markers.source2 = c.arguments.source(0);
       }},
      {"MARKer:X1Position",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // The stored X1 is kept while markers are off and only reads as no data until they are on
         // again; the setter sets it whether markers are on or off.
         c.reply = reading(d.settings().markers.on ? d.settings().markers.x1 : kNoData);
       },
       +[](Device& d, Call& c) { d.settings_without_traces().markers.x1 = marker_time(c); }},
      {"MARKer:X2Position",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = reading(d.settings().markers.on ? d.settings().markers.x2 : kNoData);
       },
       +[](Device& d, Call& c) { d.settings_without_traces().markers.x2 = marker_time(c); }},
      {"MARKer:Y1Position", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const auto& m = d.settings().markers;
         // Each Y reading samples that marker's own source at that marker's own X position.
         c.reply = reading(marker_reading(d, m.source1, m.x1));
       }},
      {"MARKer:Y2Position", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const auto& m = d.settings().markers;
         c.reply = reading(marker_reading(d, m.source2, m.x2));
       }},
      {"MARKer:XDELta", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const auto& m = d.settings().markers;
         // X1 at -2e-9 and X2 at 3e-9 give 5e-9; with markers off the delta is no data.
         c.reply = reading(m.on ? m.x2 - m.x1 : kNoData);
       }},
      {"MARKer:YDELta", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const auto& m = d.settings().markers;
         const double y1 = marker_reading(d, m.source1, m.x1);
         const double y2 = marker_reading(d, m.source2, m.x2);
         // If either reading is missing the result is no data, rather than a subtraction that
         // involves the sentinel.
         c.reply = reading(y1 == kNoData || y2 == kNoData ? kNoData : y2 - y1);
       }},
      {"MARKer:XUNITs", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         // The units are fixed and do not depend on the marker sources.
         c.reply = "SECOND";
       }},
      {"MARKer:YUNITs", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = "VOLT";
       }},
  };
}

}  // namespace gpibsim::detail
