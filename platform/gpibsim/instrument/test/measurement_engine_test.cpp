/*
 * Checks the measurement engine against a synthetic square wave whose pulse parameters can be
 * worked out by hand, and against flat, empty and clipped records. Each case calls the static
 * MeasurementEngine::measure in oscilloscope mode through the measure helper and compares the
 * result code and, where one is due, the value or kNoData.
 */
#include "measurement_engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gpibsim::detail {
namespace {

// A square wave with linear 100-sample edges: period 1000 samples, high 40 %, levels
// -8000 and +8000 codes, 1 ps per sample, 1 mV per code.
Trace square_wave(std::size_t points = 4000) {
  Trace t;
  t.x_increment = 1e-12;
  t.y_increment = 1e-3;
  t.raw.resize(points);
  for (std::size_t i = 0; i < points; ++i) {
    const double phase = static_cast<double>((i + 900) % 1000);  // rising edge at 100
    double v = phase < 400 ? 1.0 : -1.0;
    // These ramps overwrite the level. The rising one runs from phase 950 through 50, so its 10 %
    // to 90 % part takes 80 samples, or 80 ps. The falling one runs from 350 to 450 and crosses
    // zero at 400, giving 400 ps high, 600 ps low and 40 % duty.
    if (phase >= 950) v = -1.0 + 2.0 * (phase - 950) / 100.0;
    if (phase < 50) v = -1.0 + 2.0 * (phase + 50) / 100.0;
    if (phase >= 350 && phase < 450) v = 1.0 - 2.0 * (phase - 350) / 100.0;
    // Levels land exactly on ±8000 codes, which at 1e-3 per code gives the ±8 and 16 peak-to-peak
    // the cases expect.
    t.raw[i] = static_cast<std::int16_t>(std::lround(v * 8000));
  }
  return t;
}

Measurement measure(Quantity q, const Trace& t, MeasureOptions o = {}) {
  return MeasurementEngine::measure(q, t, Mode::kOscilloscope, o);
}

TEST(measurement_engine_test, pulse_parameters_of_a_known_square_wave) {
  const Trace t = square_wave();
  struct Case {
    Quantity q;
    double expected;
    double tolerance;
  };
  const Case cases[] = {
      {Quantity::kVpp, 16.0, 1e-9},          {Quantity::kVmax, 8.0, 1e-9},
      {Quantity::kVtop, 8.0, 0.05},          {Quantity::kVbase, -8.0, 0.05},
      {Quantity::kVamp, 16.0, 0.1},          {Quantity::kPeriod, 1000e-12, 1e-12},
      {Quantity::kFrequency, 1e9, 1e6},      {Quantity::kRiseTime, 80e-12, 2e-12},
      {Quantity::kFallTime, 80e-12, 2e-12},  {Quantity::kPositiveWidth, 400e-12, 2e-12},
      {Quantity::kNegativeWidth, 600e-12, 2e-12}, {Quantity::kDutyCycle, 40.0, 0.3},
  };
  for (const auto& c : cases) {
    const auto m = measure(c.q, t);
    EXPECT_EQ(m.code, ResultCode::kCorrect) << static_cast<int>(c.q);
    EXPECT_NEAR(m.value, c.expected, c.tolerance) << static_cast<int>(c.q);
  }
}

TEST(measurement_engine_test, rms_coupling_and_power) {
  const Trace t = square_wave();
  const auto dc = measure(Quantity::kVrms, t);
  MeasureOptions ac;
  ac.ac = true;
  const auto ac_rms = measure(Quantity::kVrms, t, ac);
  const auto mean = measure(Quantity::kVavg, t);
  // Squared AC RMS must equal squared DC RMS minus the squared mean, so AC coupling removes
  // exactly the mean.
  EXPECT_NEAR(ac_rms.value * ac_rms.value, dc.value * dc.value - mean.value * mean.value, 1e-6);
  const auto watts = measure(Quantity::kAveragePower, t);
  EXPECT_NEAR(watts.value, dc.value * dc.value / 50.0, 1e-9);
  MeasureOptions dbm;
  dbm.units = 1;
  // units = 1 selects a logarithmic scale: watts relative to 1e-3, times 10·log10.
  EXPECT_NEAR(measure(Quantity::kAveragePower, t, dbm).value, 10 * std::log10(watts.value / 1e-3), 1e-9);
}

TEST(measurement_engine_test, flat_signal_has_no_edges_and_empty_record_no_data) {
  Trace flat;
  flat.raw.assign(1000, 0);
  // Every third sample gets i % 7, so the record wanders by a few codes, yet the period query must
  // report kEdgeNotFound while Vpp still succeeds.
  for (std::size_t i = 0; i < flat.raw.size(); i += 3) flat.raw[i] = static_cast<std::int16_t>(i % 7);
  EXPECT_EQ(measure(Quantity::kPeriod, flat).code, ResultCode::kEdgeNotFound);
  EXPECT_EQ(measure(Quantity::kPeriod, flat).value, kNoData);
  EXPECT_EQ(measure(Quantity::kVpp, flat).code, ResultCode::kCorrect);
  EXPECT_EQ(measure(Quantity::kVpp, Trace{}).value, kNoData);
  EXPECT_EQ(measure(Quantity::kEyeHeight, square_wave()).code, ResultCode::kInvalidForSignal);
}

TEST(measurement_engine_test, clipping_bounds_or_invalidates_the_result) {
  Trace t = square_wave();
  t.clipped_high = true;
  // With the top clipped, results built on the maximum are only lower bounds, while Vmin stays
  // correct.
  EXPECT_EQ(measure(Quantity::kVmax, t).code, ResultCode::kGreaterOrEqual);
  EXPECT_EQ(measure(Quantity::kVpp, t).code, ResultCode::kGreaterOrEqual);
  EXPECT_EQ(measure(Quantity::kVmin, t).code, ResultCode::kCorrect);
  const auto top = measure(Quantity::kVtop, t);
  EXPECT_EQ(top.code, ResultCode::kClippedHigh);
  EXPECT_EQ(top.value, kNoData);
}

}  // namespace
}  // namespace gpibsim::detail
