#include "toolbar/clock.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace toolbar {
namespace {

TEST(clock_test, a_wait_ends_at_its_date_or_when_interrupted) {
  SystemClock clock;
  com::Date start = clock.now();
  // A date already past returns at once.
  clock.wait_until(com::Date{start.value - 1});
  // A wait for tomorrow ends when interrupted from another thread.
  auto waiting = std::async(std::launch::async, [&] { clock.wait_until(com::Date{start.value + 1}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  clock.interrupt();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_LT(clock.now().value - start.value, 1.0);
  // A short wait ends by itself, not before its date.
  com::Date soon{clock.now().value + 0.05 / 86400};
  clock.wait_until(soon);
  EXPECT_GE(clock.now().value, soon.value);
}

}  // namespace
}  // namespace toolbar
