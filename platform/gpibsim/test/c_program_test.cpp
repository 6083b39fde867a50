// Runs the C program of c_program.c against the linked library.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

extern "C" int c_program_query(char* reply, long size);

namespace {

TEST(c_program_test, builds_against_ni488_h_and_queries_the_default_bus) {
  unsetenv("QOR_GPIBSIM_CONFIG");
  unsetenv("QOR_GPIBSIM_TRACE");
  char reply[256] = {};
  ASSERT_EQ(c_program_query(reply, sizeof reply), 0);
  EXPECT_NE(std::string(reply).find("47310B"), std::string::npos) << reply;
}

}  // namespace
