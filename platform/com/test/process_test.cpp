#include "com/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "com/errorinfo.h"

namespace {

TEST(process_test, executable_folder_holds_this_test_program) {
  auto folder = com::executable_folder();
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_TRUE(std::filesystem::exists(*folder / "com_process_test"));
}

TEST(process_test, set_process_environment_reaches_this_process_and_refuses_bad_names) {
  ASSERT_EQ(com::set_process_environment("QOR_PROCESS_TEST", "a=b c"), com::S_OK);
  EXPECT_STREQ(std::getenv("QOR_PROCESS_TEST"), "a=b c");
  for (const char* bad : {"", "A=B"}) {
    com::clear_error_info();
    EXPECT_EQ(com::set_process_environment(bad, "x"), com::E_INVALIDARG) << bad;
    EXPECT_TRUE(com::take_error_info().has_value());
  }
}

}  // namespace
