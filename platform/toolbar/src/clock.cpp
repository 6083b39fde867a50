/*
 * Reads wall time as a com::Date, a day count with the time of day as its fraction, and waits
 * until such a date in slices of at most one second, recomputing what is left each time; interrupt
 * wakes the wait at once.
 */
#include "toolbar/clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace toolbar {
namespace {

constexpr double kSecondsPerDay = 86400;

}  // namespace

com::Date SystemClock::now() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  // The sub-second part is kept apart so that only whole seconds go through localtime_r.
  double fraction = std::chrono::duration<double>(since_epoch - seconds).count();
  time_t t = static_cast<time_t>(seconds.count());
  struct tm local {};
  localtime_r(&t, &local);
  auto day = com::Date::from_civil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0});
  // A civil date that from_civil rejects yields the default Date.
  if (!day) return com::Date{};
  double time_of_day = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return com::Date{day->value + time_of_day / kSecondsPerDay};
}

void SystemClock::wait_until(com::Date when) {
  std::unique_lock lock(mutex_);
  while (!interrupted_) {
    double left = (when.value - now().value) * kSecondsPerDay;
    if (left <= 0) break;
    woken_.wait_for(lock, std::chrono::duration<double>(std::min(left, 1.0)));
  }
  // The flag is cleared on every return, so an interrupt sent while nothing waits ends the next
  // wait at once, and only that one.
  interrupted_ = false;
}

void SystemClock::interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  woken_.notify_all();
}

}  // namespace toolbar
