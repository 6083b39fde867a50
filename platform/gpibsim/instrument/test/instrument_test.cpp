#include "gpibsim/instrument.h"

#include <gtest/gtest.h>

TEST(instrument_test, identifies_itself) {
  gpibsim::Instrument47310 scope({});
  scope.write("*IDN?");
  EXPECT_EQ(scope.take_output(), "Corvane Technologies,47310B,US40010101,A.04.00\n");
}
