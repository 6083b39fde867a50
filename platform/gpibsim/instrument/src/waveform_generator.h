// Deterministic, seeded generation of the 47310's acquired records: pulses and square
// waves in oscilloscope mode, a PRBS eye pattern in eye mode, step responses in TDR mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings.h"
#include "trace.h"

namespace gpibsim::detail {

// The two plug-in slots, left (channels 1 and 2) and right (channels 3 and 4).
struct Modules {
  std::array<std::string, 2> model;
  bool present(int slot) const;
  bool tdr(int slot) const;
};

// The slot (0 left, 1 right) that a channel or response number 1 to 4 belongs to.
inline int slot_of(int number) { return number <= 2 ? 0 : 1; }

class WaveformGenerator {
 public:
  // The pattern clock of eye mode (an STM-16 line rate).
  static constexpr double kEyeBitRate = 2.48832e9;
  // The trigger instant: edges, eye pattern and TDR steps are placed relative to it.
  static constexpr double kTriggerTime = 25e-9;

  // The record of source for one acquisition; an empty trace when the source is off or has
  // nothing in this mode. The same arguments always give the same record.
  static Trace generate(const Settings& settings, const Modules& modules, Source source,
                        std::uint64_t seed, std::uint64_t acquisition);

  // Whether source produces a record in the current set-up.
  static bool available(const Settings& settings, const Modules& modules, Source source);
};

}  // namespace gpibsim::detail
