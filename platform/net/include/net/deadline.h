// Deadline: the moment by which a whole operation (a connect, a send, a reply) must be
// done, with the timeout it came from for the messages that name it.
#pragma once

#include <chrono>
#include <cstdint>

namespace net {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // timeout_ms 0: no limit.
  static Deadline after_ms(std::int32_t timeout_ms) {
    Deadline d;
    d.timeout_ms_ = timeout_ms;
    if (timeout_ms > 0) d.at_ = Clock::now() + std::chrono::milliseconds(timeout_ms);
    return d;
  }

  bool unlimited() const { return timeout_ms_ <= 0; }
  std::int32_t timeout_ms() const { return timeout_ms_; }
  bool expired() const { return !unlimited() && Clock::now() >= at_; }
  // What is left for one wait, in whole milliseconds rounded up; -1 for no limit.
  int remaining_ms() const {
    if (unlimited()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
  }

 private:
  std::int32_t timeout_ms_ = 0;
  Clock::time_point at_{};
};

}  // namespace net
