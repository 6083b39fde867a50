// The time a toolbar schedule runs by. The toolbar waits through a Clock, so that the
// command line and the desktop host give it the real one and tests one that jumps.
#pragma once

#include <condition_variable>
#include <mutex>

#include "com/variant.h"

namespace toolbar {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time as an automation date, as the control computes its start dates.
  virtual com::Date now() = 0;
  // Returns once now() has reached when, or earlier after interrupt().
  virtual void wait_until(com::Date when) = 0;
  // Ends the current or the next wait early; may be called from any thread.
  virtual void interrupt() = 0;
};

class SystemClock final : public Clock {
 public:
  com::Date now() override;
  // Sleeps in steps of at most a second, so that a change of the system time is noticed.
  void wait_until(com::Date when) override;
  void interrupt() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool interrupted_ = false;
};

}  // namespace toolbar
