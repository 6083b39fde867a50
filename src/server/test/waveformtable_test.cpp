// The host side of a trace: time rounding, scaling and the table columns.
#include "server/waveformtable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using server::RoundTime;
using server::RoundTimeByText;

// RoundTime must give exactly what RoundTimeByText gives for each value. The fixed seed makes any
// failure repeat. The hand-picked values sit at the halfway point of the eleventh significant
// digit and at extremes: a denormal, the largest double and negative zero.
TEST(waveformtable_test, time_rounding_agrees_with_the_printed_text) {
  std::mt19937_64 random(47310);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<double> values{1e-9, -2e-9, 9.99999999995e-9, 9.999999999949999e-9, 1.00000000005e-9, 123456789012.5,
                             1e-300, 5e-324, 1.7976931348623157e308, 0.1, -0.0, 2.5e-11};
  // Random values have a mantissa from 1 to 10 and an exponent from -30 to 30, with alternating
  // sign.
  for (int i = 0; i < 200000; ++i) values.push_back((i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random)));
  // Time axes as the instrument gives them.
  for (int i = 0; i < 20000; ++i) values.push_back((i - 137) * 1.953125e-12 + -2.0000000001e-8);
  // ASSERT stops at the first mismatch and prints the value that caused it.
  for (const double t : values) ASSERT_EQ(RoundTime(t), RoundTimeByText(t)) << t;
  // Eleven significant digits are kept: 1.234567890123456e-9 becomes 1.2345678901e-9.
  EXPECT_EQ(RoundTime(1.234567890123456e-9), 1.2345678901e-9);
  // NaN passes through; it is checked with isnan because NaN never compares equal.
  EXPECT_TRUE(std::isnan(RoundTime(std::nan(""))));
}

TEST(waveformtable_test, time_axis_rounds_every_point_as_the_printed_text) {
  struct Axis {
    double increment, origin;
    std::int32_t reference;
    std::uint32_t first, points;
  };
  // Point k's time is (first + k - reference) * increment + origin. For example, on the axis with
  // reference 17, point 5017 gives (5017 - 17) * 1e-3 - 5.0 = 0.
  const Axis axes[] = {
      {1.953125e-12, -2.0000000001e-8, 0, 0, 70000},  // crossing zero: every decade down to the smallest
      {2e-14, 2.5e-8, 0, 0, 50000},  // one decade
      {2e-14, 2.5e-8, 0, 123457, 3000},  // from a later point
      {1e-3, -5.0, 17, 0, 20000},  // through 0 at a point
      {3.3e-9, 9.99999e-6, 0, 0, 5000},  // across a power of ten
      {-1e-12, 1e-9, 0, 0, 3000},  // falling
      {1e300, 1e307, 0, 0, 300},  // beyond the powers a double holds
      {std::numeric_limits<double>::infinity(), 0, 0, 0, 300},
  };
  for (const auto& a : axes) {
    server::TraceHeader header;
    header.x_increment = a.increment;
    header.x_origin = a.origin;
    header.x_reference = a.reference;
    std::vector<double> out(a.points);
    server::TimeAxis(header, a.first, out);
    for (std::uint32_t k = 0; k < a.points; ++k) {
      const double t = (static_cast<double>(a.first + k) - a.reference) * a.increment + a.origin;
      // Finite times must match the text rounding. On the infinite axis, point 0 gives 0 *
      // infinity, which is NaN, and the others give infinity, passed through unchanged.
      const double expected = std::isfinite(t) ? RoundTimeByText(t) : t;
      if (std::isnan(expected)) ASSERT_TRUE(std::isnan(out[k])) << k;
      else ASSERT_EQ(out[k], expected) << "point " << a.first + k << " of increment " << a.increment;
    }
  }
}

TEST(waveformtable_test, columns_fill_only_what_the_trace_holds) {
  server::TraceHeader header;
  header.x_increment = 1e-9;
  header.x_origin = -2e-9;
  header.y_increment = 0.5;
  header.y_origin = 1;
  header.y_reference = 10;
  header.points = 3;
  server::TimeAxisCache axis;
  // The table is read at rows 0 to 3 and columns 0 to 1. Row 0 holds the column name, so raw value
  // k lands in row k + 1.
  server::WaveformTableBuilder builder(4, 2);
  builder.AddTimeColumn(axis.Get(header));
  const std::vector<std::int16_t> raw{10, 12};
  builder.AddTraceColumn("Chan2", raw, header);
  const auto table = builder.Finish();
  // The third point's time is -2e-9 + 2 * 1e-9 = 0.
  EXPECT_EQ(*table.get({3, 0}), com::Variant(0.0));
  EXPECT_EQ(*table.get({0, 1}), com::Variant("Chan2"));
  // Raw 12 scales as (12 - 10) * 0.5 + 1 = 2.0.
  EXPECT_EQ(*table.get({2, 1}), com::Variant(2.0));
  // With only two raw values, row 3 of the trace column stays empty.
  EXPECT_TRUE(table.get({3, 1})->is_empty());
}

TEST(waveformtable_test, time_axis_is_kept_until_the_axis_changes) {
  server::TraceHeader header;
  header.points = 3;
  header.x_increment = 1e-9;
  header.x_origin = -2e-9;
  server::TimeAxisCache axis;
  const auto first = axis.Get(header);
  EXPECT_EQ(std::vector<double>(first.begin(), first.end()), (std::vector<double>{-2e-9, -1e-9, 0.0}));
  header.y_increment = 7;  // the values' scale is no part of the axis
  // The same data pointer shows that Get kept the axis instead of recomputing it when only the y
  // scale changed.
  EXPECT_EQ(axis.Get(header).data(), first.data());
  struct Change {
    const char* what;
    void (*apply)(server::TraceHeader&);
    std::vector<double> times;
  } changes[] = {
      {"origin", [](server::TraceHeader& h) { h.x_origin = 0; }, {0.0, 1e-9, 2e-9}},
      {"reference", [](server::TraceHeader& h) { h.x_reference = 1; }, {-1e-9, 0.0, 1e-9}},
      {"increment", [](server::TraceHeader& h) { h.x_increment = 2e-9; }, {-2e-9, 0.0, 2e-9}},
      {"points", [](server::TraceHeader& h) { h.points = 2; }, {-2e-9, 0.0}},
  };
  // Changes accumulate across cases. After origin 0 and reference 1, point 0 is (0 - 1) * 1e-9 =
  // -1e-9. Increment 2e-9 then gives -2e-9, 0 and 2e-9, and points 2 keeps the first two.
  for (const auto& c : changes) {
    c.apply(header);
    const auto times = axis.Get(header);
    EXPECT_EQ(std::vector<double>(times.begin(), times.end()), c.times) << c.what;
  }
  // An array of the axis is a copy: the kept axis stays as it is.
  auto array = server::TimeAxisArray(axis.Get(header));
  // The array's data is its own copy of the kept axis, and it still starts at -2e-9.
  EXPECT_NE(array.span<double>().data(), axis.Get(header).data());
  EXPECT_EQ(*array.get({0}), com::Variant(-2e-9));
}

}  // namespace
