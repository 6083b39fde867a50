// The library counts time in fixed steps: a requested timeout is kept as the next step up,
// and the step's code is what the library is given.
#pragma once

#include <cstdint>

namespace gpib {

struct TimeoutStep {
  std::int32_t kept_ms;
  int code;  // the NI-488.2 timeout code
};

TimeoutStep timeout_step(std::int32_t requested_ms);

}  // namespace gpib
