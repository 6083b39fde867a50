// Measurements the 47310 makes on its own acquired records.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings.h"
#include "trace.h"

namespace gpibsim::detail {

// The value an instrument returns for a measurement it cannot make.
inline constexpr double kNoData = 9.99999e37;

// Result codes sent after each value while ":MEAS:SEND" is on.
enum class ResultCode : int {
  kCorrect = 0,
  kQuestionable = 1,
  kLessOrEqual = 2,
  kGreaterOrEqual = 3,
  kEdgeNotFound = 5,
  kTopBaseEqual = 10,
  kInvalidForSignal = 18,
  kNotDisplayed = 19,
  kClippedHigh = 20,
  kClippedLow = 21,
  kClippedBoth = 22,
  kNoDataOnScreen = 24,
};

struct Measurement {
  double value = kNoData;
  ResultCode code = ResultCode::kNoDataOnScreen;
};

enum class Quantity {
  kVmax, kVmin, kVpp, kVtop, kVbase, kVamp, kVavg, kVrms, kOvershoot, kPreshoot,
  kRiseTime, kFallTime, kPeriod, kFrequency, kPositiveWidth, kNegativeWidth, kDutyCycle,
  kAveragePower,
  kEyeHeight, kEyeAmplitude, kEyeWidth, kCrossing, kSignalToNoise, kZeroLevel, kOneLevel,
  kJitterPP, kJitterRms, kBitRate, kDutyCycleDistortion, kExtinctionRatio,
  kHistMean, kHistMedian, kHistHits, kHistStdDev, kHistWithin1, kHistWithin2,
  kHistWithin3, kHistPeak, kHistPP,
};

// Qualifiers some measurements take from their arguments.
struct MeasureOptions {
  bool ac = false;            // VRMS: AC (mean removed) or DC
  bool single_cycle = false;  // VRMS: one period instead of the whole record
  // Unit selector of APOW (WATT, DEC), EWID (TIME, RAT), ERAT (RAT, DEC, PERC) and the
  // DCD query (TIME, PERC); 0 is the first named.
  int units = 0;
  HistogramAxis axis = HistogramAxis::kVertical;  // histogram statistics
};

class MeasurementEngine {
 public:
  // The measurement on a non-empty trace acquired in mode.
  static Measurement measure(Quantity quantity, const Trace& trace, Mode mode,
                             const MeasureOptions& options);
  // Samples of an eye record inside the eye-mask polygon (the hexagon in the eye centre
  // and the regions above the one and below the zero level).
  static std::uint64_t mask_violations(const Trace& trace);
};

}  // namespace gpibsim::detail
