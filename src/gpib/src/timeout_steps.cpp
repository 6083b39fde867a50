#include "timeout_steps.h"

#include <array>

namespace gpib {
namespace {

struct Row {
  std::int32_t up_to_ms;
  TimeoutStep step;
};

// 0 is "no timeout"; anything else below one step takes the shortest one.
constexpr std::array<Row, 10> kSteps{{
    {1, {1, 5}},
    {3, {3, 6}},
    {10, {10, 7}},
    {30, {30, 8}},
    {100, {100, 9}},
    {300, {300, 10}},
    {1000, {1000, 11}},
    {3000, {3000, 12}},
    {10000, {10000, 13}},
    {30000, {30000, 14}},
}};
constexpr TimeoutStep kNoTimeout{0, 0};
constexpr TimeoutStep kLongest{100000, 15};

}  // namespace

TimeoutStep timeout_step(std::int32_t requested_ms) {
  if (requested_ms == 0) return kNoTimeout;
  for (const auto& row : kSteps)
    if (requested_ms <= row.up_to_ms) return row.step;
  return kLongest;
}

}  // namespace gpib
