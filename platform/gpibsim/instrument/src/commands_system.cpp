/*
 * Builds the rows for system, acquisition and timebase commands: the error queue, set-up transfer,
 * mode, module model and serial, autoscale, run control, record length, and timebase scale,
 * position and view. Handlers whose change would alter the records go through change_settings,
 * which drops cached traces. Handlers whose change leaves the records as they are use
 * settings_without_traces. Time values are read and written either in seconds or in bit periods at
 * WaveformGenerator::kEyeBitRate, as TIMebase:UNITs selects.
 */
#include "commands.h"

#include <algorithm>
#include <cmath>

#include "device.h"
#include "replies.h"
#include "scpi_error.h"

namespace gpibsim::detail {
namespace {

// Returns 0 for LMODule and 1 for RMODule, the index used by the module model array and by
// module_serial.
int module_slot(const Call& c) {
  c.arguments.expect(1, 1);
  return static_cast<int>(c.arguments.choice(0, {"LMODule", "RMODule"}));
}

// The nearest 1-2-5 step at or above value.
double step_125(double value) {
  // value must be positive for log10. For 0.3, floor(log10) is -1, so decade is 0.1 and the loop
  // returns 0.5. The 0.999 tolerance keeps 0.2000001 at 0.2 instead of stepping up to 0.5.
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * decade >= value * 0.999) return m * decade;
  }
  return 10.0 * decade;
}

// Fits each displayed channel's signal into six of the eight divisions.
void autoscale(Device& d) {
  // Each signal is sampled under a fixed 0.5 scale and zero offset, so the result does not depend
  // on how the channels were scaled before.
  Settings probe = d.settings();
  for (auto& ch : probe.channels) {
    ch.scale = 0.5;
    ch.offset = 0.0;
  }
  // Only available channels get a new scale and offset; every other setting is carried over
  // unchanged.
  Settings result = d.settings();
  for (int channel = 1; channel <= 4; ++channel) {
    const Source source{Source::Kind::kChannel, channel};
    if (!d.available(source)) continue;
    // Passing the current acquisition number gives the same noise as the displayed record.
    const Trace t = WaveformGenerator::generate(probe, d.modules(), source, d.config().seed,
                                                d.acquisition());
    // The extremes are found among the raw codes and then converted to volts through t.value.
    const auto [lo, hi] = std::minmax_element(t.raw.begin(), t.raw.end());
    const double min = t.value(static_cast<std::size_t>(lo - t.raw.begin()));
    const double max = t.value(static_cast<std::size_t>(hi - t.raw.begin()));
    auto& ch = result.channels[static_cast<std::size_t>(channel - 1)];
    // For a signal from -0.4 V to 0.8 V the span is 1.2 V, and 1.2 / 6 = 0.2 gives a 0.2 V scale
    // and a 0.2 V offset. The 1e-3 floor keeps step_125 away from log10 of zero on a flat signal.
    ch.scale = std::clamp(step_125(std::max(max - min, 1e-3) / 6.0), 1e-3, 1.0);
    ch.offset = 0.5 * (max + min);
  }
  // Restoring first and then acquiring makes the new records reflect the new scaling.
  d.restore(result);
  d.acquire();
}

// In bit units a time is multiplied by the eye bit rate, so a value of one bit period reads as 1.
double time_in(double seconds, TimeUnits units) {
  return units == TimeUnits::kTime ? seconds : seconds * WaveformGenerator::kEyeBitRate;
}

// With no argument the query answers in the current TIMebase:UNITs setting; with one it answers in
// the units named.
TimeUnits units_argument(const Device& d, const Call& c) {
  c.arguments.expect(0, 1);
  if (c.arguments.size() == 0) return d.settings().time_units;
  return c.arguments.choice(0, {"TIME", "BITS"}) == 0 ? TimeUnits::kTime : TimeUnits::kBits;
}

// The argument is read in the current units and converted back to seconds before the range check,
// so min and max are always in seconds.
double seconds_argument(const Device& d, const Call& c, double min, double max) {
  c.arguments.expect(1, 1);
  double v = c.arguments.number(0);
  if (d.settings().time_units == TimeUnits::kBits) v /= WaveformGenerator::kEyeBitRate;
  if (v < min || v > max) throw ScpiError(ScpiCode::kDataOutOfRange);
  return v;
}

}  // namespace

std::vector<CommandRow> system_commands() {
  return {
      {"SYSTem:ERRor", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // pop_error removes one entry from the error queue per query.
         c.reply = d.status().pop_error();
       }},
      {"SYSTem:SETup",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = definite_block(SetupCodec::serialize(d.settings()));
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         auto parsed = SetupCodec::parse(c.arguments.block(0));
         // A block that cannot be parsed changes nothing and queues kIllegalParameterValue.
         if (!parsed) throw ScpiError(ScpiCode::kIllegalParameterValue);
         d.restore(std::move(*parsed));
       }},
      {"SYSTem:MODE",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = mode_keyword(d.settings().mode);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         const auto mode = static_cast<Mode>(c.arguments.choice(0, {"OSCilloscope", "EYE", "TDR"}));
         // Re-selecting the current mode returns early, leaving the timebase and cached records
         // untouched.
         if (mode == d.settings().mode) return;
         auto& s = d.change_settings();
         s.mode = mode;
         apply_mode_timebase(s);
       }},
      {"MODel", +[](Device& d, Call& c) {
         // module_slot also enforces the single argument.
         c.reply = d.modules().model[static_cast<std::size_t>(module_slot(c))];
       }},
      {"SERial", +[](Device& d, Call& c) { c.reply = d.module_serial(module_slot(c)); }},
      {"AUToscale", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         autoscale(d);
       }},
      {"DIGitize", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 1);  // an optional source list; every source is digitized
         // DIGitize and SINGle behave the same: they stop running, then take exactly one new
         // acquisition.
         d.settings_without_traces().running = false;
         d.acquire();
       }},
      {"RUN", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         d.settings_without_traces().running = true;
         d.acquire();
       }},
      {"SINGle", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         d.settings_without_traces().running = false;
         d.acquire();
       }},
      {"STOP", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // STOP takes no acquisition, so the current records stay readable.
         d.settings_without_traces().running = false;
       }},
      {"ACQuire:POINts",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = std::to_string(d.settings().points);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // The record length changes every trace, hence change_settings.
         d.change_settings().points = c.arguments.integer(0, kMinPoints, kMaxPoints);
       }},
      {"TIMebase:UNITs",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = d.settings().time_units == TimeUnits::kTime ? "TIME" : "BITS";
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // The units only change how times are reported, so the records are kept.
         d.settings_without_traces().time_units =
             c.arguments.choice(0, {"TIME", "BITS"}) == 0 ? TimeUnits::kTime : TimeUnits::kBits;
       }},
      {"TIMebase:SCALe",
       +[](Device& d, Call& c) {
         // An optional TIME or BITS argument overrides the TIMebase:UNITs setting for this one
         // answer.
         c.reply = nr3(time_in(d.settings().time_scale, units_argument(d, c)));
       },
       +[](Device& d, Call& c) { d.change_settings().time_scale = seconds_argument(d, c, 1e-13, 1.0); }},
      {"TIMebase:POSition",
       +[](Device& d, Call& c) {
         c.reply = nr3(time_in(d.settings().time_position, units_argument(d, c)));
       },
       +[](Device& d, Call& c) { d.change_settings().time_position = seconds_argument(d, c, 0.0, 1.0); }},
      {"TIMebase:VIEW",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = d.settings().time_view;
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // The choice is stored in its short form, and the query returns exactly that text.
         d.settings_without_traces().time_view =
             c.arguments.choice(0, {"MAIN", "WINDow"}) == 0 ? "MAIN" : "WIND";
       }},
  };
}

}  // namespace gpibsim::detail
