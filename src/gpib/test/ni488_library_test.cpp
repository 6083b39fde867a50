// The bound bus library: the status of a call is the calling thread's own, even when
// another thread of the process uses the bus in between.
#include <gtest/gtest.h>

#include <thread>

#include "gpibsim_fixture.h"
#include "ni488_library.h"

namespace gpib::test {
namespace {

using ni488_library_test = GpibsimFixture;

TEST_F(ni488_library_test, status_is_the_calling_threads_own) {
  auto library = Ni488Library::bind(GPIBSIM_LIBRARY);
  ASSERT_TRUE(library);
  // Nobody listens at address 5: the write fails with "no listeners".
  const int ud = library->ibdev(0, 5, 0, 11, 1, 0);
  ASSERT_GE(ud, 0);
  const char command[] = "*IDN?";
  const int sta = library->ibwrt(ud, command, 5);
  ASSERT_TRUE(sta & kStaErr);
  // Another thread fails differently (an unknown descriptor) before this one looks.
  std::thread([&] {
    const int other = library->ibclr(4000);
    EXPECT_TRUE(other & kStaErr);
    EXPECT_NE(library->status().err, kErrNoListener);
  }).join();
  const LibraryStatus status = library->status();
  EXPECT_EQ(status.sta, sta);
  EXPECT_EQ(status.err, kErrNoListener);
  EXPECT_EQ(library->ibonl(ud, 0) & kStaErr, 0);
}

}  // namespace
}  // namespace gpib::test
