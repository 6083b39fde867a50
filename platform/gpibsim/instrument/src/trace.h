// One acquired record of a source, as ":WAV:PRE?" describes it and ":WAV:DATA?" sends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpibsim::detail {

struct Trace {
  std::vector<std::int16_t> raw;  // empty: the source has no data
  double x_increment = 1e-12;
  double x_origin = 0;
  std::int64_t x_reference = 0;
  double y_increment = 1e-5;
  double y_origin = 0;
  std::int64_t y_reference = 0;
  double x_display_range = 0;
  double x_display_origin = 0;
  double y_display_range = 0;
  double y_display_origin = 0;
  // Eye mode: the unit interval of the pattern clock that triggers the acquisition, and
  // the instant its edges are aligned to.
  double unit_interval = 0;
  double clock_origin = 0;
  bool clipped_high = false;
  bool clipped_low = false;

  std::size_t size() const { return raw.size(); }
  bool empty() const { return raw.empty(); }
  double value(std::size_t i) const {
    return static_cast<double>(raw[i] - y_reference) * y_increment + y_origin;
  }
  double time(std::size_t i) const {
    return (static_cast<double>(i) - static_cast<double>(x_reference)) * x_increment + x_origin;
  }
};

// Raw codes span +-kRawLimit; a signal beyond that is clipped to it.
inline constexpr std::int16_t kRawLimit = 32000;
// Codes per vertical division (eight divisions fill the code range).
inline constexpr double kCodesPerDivision = 8000.0;

}  // namespace gpibsim::detail
