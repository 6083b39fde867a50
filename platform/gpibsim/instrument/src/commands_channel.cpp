/*
 * Registers the channel and TDR response headers. Helper functions turn the header's numeric
 * suffixes into a reference to the settings entry they name, throwing a header-suffix or
 * missing-hardware error first. Queries reach that entry through settings_without_traces(), while
 * setters use change_settings() and call it only after their argument and suffixes have passed
 * their checks.
 */
#include "commands.h"

#include <array>

#include "device.h"
#include "replies.h"
#include "scpi_error.h"

namespace gpibsim::detail {
namespace {

ChannelSettings& channel(Device& d, const Call& c, bool changes_traces) {
  // A suffix from 1 to 4 maps to channels[0..3], so ":CHAN3" reaches channels[2]; ":CHAN0" fails
  // here, and so does a suffix of five or more digits, which arrives as 1000.
  const int n = c.suffix[0];
  if (n < 1 || n > 4) throw ScpiError(ScpiCode::kHeaderSuffixOutOfRange);
  auto& s = changes_traces ? d.change_settings() : d.settings_without_traces();
  return s.channels[static_cast<std::size_t>(n - 1)];
}

double bounded(const Call& c, double min, double max) {
  c.arguments.expect(1, 1);
  const double v = c.arguments.number(0);
  // Both limits are inclusive: for the 1e-3 to 10 scale range, 10 passes and 10.5 gives data out
  // of range.
  if (v < min || v > max) throw ScpiError(ScpiCode::kDataOutOfRange);
  return v;
}

// ":TDR2" is the left module, ":TDR4" the right one; it must hold a TDR module.
int tdr_slot(const Device& d, const Call& c) {
  const int n = c.suffix[0];
  // Suffix 2 maps to slot 0 and suffix 4 to slot 1. The suffix is checked before the module, so
  // ":TDR3" reports a suffix error even when no TDR module is fitted.
  if (n != 2 && n != 4) throw ScpiError(ScpiCode::kHeaderSuffixOutOfRange);
  const int slot = n == 2 ? 0 : 1;
  if (!d.modules().tdr(slot)) throw ScpiError(ScpiCode::kHardwareMissing);
  return slot;
}

// The response of ":TDRm:RESPr", which must belong to module m.
ResponseSettings& response(Device& d, const Call& c, bool changes_traces) {
  const int slot = tdr_slot(d, c);
  const int r = c.suffix[1];
  // The response suffix must be 1 to 4 and belong to the same slot as the TDR suffix, otherwise it
  // is a suffix error; a header that leaves it out, as in ":TDR2:RESP", uses r = 1.
  if (r < 1 || r > 4 || slot_of(r) != slot) throw ScpiError(ScpiCode::kHeaderSuffixOutOfRange);
  auto& s = changes_traces ? d.change_settings() : d.settings_without_traces();
  return s.responses[static_cast<std::size_t>(r - 1)];
}

// Indexed by the stored Stimulus value, so its order has to follow the keyword list that the
// STIMulus setter casts from.
constexpr std::array<std::string_view, 7> kStimulusReplies{"OFF",  "ON1",  "ON2", "ONBOTH",
                                                           "DIFF", "COMM", "EXT"};

}  // namespace

std::vector<CommandRow> channel_commands() {
  return {
      {"CHANnel#:DISPlay",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = one_zero(channel(d, c, false).display);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         const bool on = c.arguments.boolean(0);
         channel(d, c, false);  // suffix check before the module check
         // Turning a channel off is allowed even when its module is absent; only turning it on
         // needs a module there.
         if (on && !d.modules().present(slot_of(c.suffix[0]))) {
           throw ScpiError(ScpiCode::kHardwareMissing);
         }
         channel(d, c, true).display = on;
       }},
      {"CHANnel#:SCALe",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = nr3(channel(d, c, false).scale);
       },
       +[](Device& d, Call& c) {
         // The value is checked before channel() runs, so an out-of-range value is reported even
         // when the suffix is bad as well.
         const double v = bounded(c, 1e-3, 10.0);
         channel(d, c, true).scale = v;
       }},
      {"CHANnel#:OFFSet",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = nr3(channel(d, c, false).offset);
       },
       +[](Device& d, Call& c) {
         const double v = bounded(c, -10.0, 10.0);
         channel(d, c, true).offset = v;
       }},
      {"TDR#:STIMulus",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const int slot = tdr_slot(d, c);
         c.reply = kStimulusReplies[static_cast<std::size_t>(d.settings().stimulus[static_cast<std::size_t>(slot)])];
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         const int slot = tdr_slot(d, c);
         // ON1/ON2 name the module's first and second channel: ON3/ON4 on the right.
         const auto first = slot == 0 ? "ON1" : "ON3";
         const auto second = slot == 0 ? "ON2" : "ON4";
         // The matched index is cast to Stimulus, so these seven keywords must stay in the same
         // order as kStimulusReplies.
         const auto i = c.arguments.choice(0, {"OFF", first, second, "ONBOTH", "DIFFerential",
                                               "COMMon", "EXTernal"});
         d.change_settings().stimulus[static_cast<std::size_t>(slot)] = static_cast<Stimulus>(i);
       }},
      {"TDR#:RESPonse#",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = one_zero(response(d, c, false).display);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         // Parsed before response() runs, so an argument error is reported ahead of a suffix or
         // hardware error.
         const bool on = c.arguments.boolean(0);
         response(d, c, true).display = on;
       }},
      {"TDR#:RESPonse#:HORizontal:RANGe", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // Called only to check the suffixes and the module; the reply is the shared timebase
         // scale, which is the same for every response.
         response(d, c, false);
         c.reply = nr3(d.settings().time_scale);
       }},
      {"TDR#:RESPonse#:HORizontal:POSition", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         response(d, c, false);
         // The position also comes from the shared timebase, not from the response.
         c.reply = nr3(d.settings().time_position);
       }},
      {"TDR#:RESPonse#:VERTical:RANGe",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = nr3(response(d, c, false).scale);
       },
       +[](Device& d, Call& c) {
         const double v = bounded(c, 1e-3, 1.0);
         response(d, c, true).scale = v;
       }},
      {"TDR#:RESPonse#:VERTical:OFFSet",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = nr3(response(d, c, false).offset);
       },
       +[](Device& d, Call& c) {
         const double v = bounded(c, -2.0, 2.0);
         response(d, c, true).offset = v;
       }},
      {"TDR#:RESPonse#:RISetime",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = nr3(response(d, c, false).rise_time);
       },
       +[](Device& d, Call& c) {
         // The range runs from 10 ps to 1 ns inclusive, so 5e-12 is rejected.
         const double v = bounded(c, 10e-12, 1e-9);
         response(d, c, true).rise_time = v;
       }},
  };
}

}  // namespace gpibsim::detail
