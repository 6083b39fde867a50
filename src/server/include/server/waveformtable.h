// The host side of a trace: its preamble, the scaling of the raw words, the time axis and
// the client table (row 0 the headings, then one row per point; first index the row).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace server {

// The preamble fields of one trace that the server uses, and what it derives from them.
struct TraceHeader {
  std::int32_t points = 0;
  double x_increment = 0;
  double x_origin = 0;
  std::int32_t x_reference = 0;
  double y_increment = 0;
  double y_origin = 0;
  std::int32_t y_reference = 0;
  double x_display_range = 0;
  double x_display_origin = 0;
  std::int32_t display_start = 0;  // first displayed point
  std::int32_t display_width = 0;  // displayed points
};

// t as "%12.10e" prints it, read back: the time values of the client tables keep 11
// significant digits. Exact, and without text for all but a few values.
double RoundTime(double t) noexcept;
// The same through the text, for the values the fast way cannot decide.
double RoundTimeByText(double t) noexcept;

// The time axis of points first, first + 1, ... of a trace, each as RoundTime rounds it, into
// out: time[i] = (i - x reference) * x increment + x origin. Runs of points in one decade
// are rounded together, without a branch per point.
void TimeAxis(const TraceHeader& header, std::uint32_t first, std::span<double> out) noexcept;
// The scaled trace: value[i] = (raw[i] - y reference) * y increment + y origin.
void ScaleTrace(std::span<const std::int16_t> raw, const TraceHeader& header, std::span<double> out) noexcept;

// The time axis of the last header asked for, kept for the next read with the same axis:
// repeated transfers of one timebase set-up round each time once. Holds one double per
// point until the axis changes or the owner goes.
class TimeAxisCache {
 public:
  // time[0 .. points - 1] of the header, rounded as TimeAxis rounds them.
  std::span<const double> Get(const TraceHeader& header);

 private:
  bool filled_ = false;
  double increment_ = 0, origin_ = 0;
  std::int32_t reference_ = 0;
  std::vector<double> times_;
};

// One-dimensional arrays of doubles (lower bound 0) in fresh memory: a copy of times, and
// the scaled values of raw.
com::SafeArray TimeAxisArray(std::span<const double> times);
com::SafeArray ScaledTraceArray(std::span<const std::int16_t> raw, const TraceHeader& header);

// A client table built in place, column by column: each cell is constructed once, where
// it stays.
class WaveformTableBuilder {
 public:
  WaveformTableBuilder(std::uint32_t rows, std::uint32_t columns);

  // "Time", then the times (a TimeAxis) for the rows they fill; the rows beyond stay empty.
  void AddTimeColumn(std::span<const double> times);
  // The heading, then value[i] = (raw[i] - y reference) * y increment + y origin for the
  // points of raw that fit; the rows beyond raw stay empty.
  void AddTraceColumn(std::string_view heading, std::span<const std::int16_t> raw, const TraceHeader& header);
  // The table (both lower bounds 0, first index the row); every column must be added.
  com::SafeArray Finish();

 private:
  std::uint32_t rows_, columns_;
  std::vector<com::Variant> cells_;
};

}  // namespace server
