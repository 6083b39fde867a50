/*
 * Tests per-thread error info: report_error stores the details for the calling thread and returns
 * its code, peek reads them without clearing, and take moves them out and clears them.
 */
#include "com/errorinfo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(errorinfo_test, take_returns_and_clears) {
  com::clear_error_info();
  EXPECT_EQ(com::report_error(com::E_FAIL, "broken", "Src.1", "help.hlp", 7), com::E_FAIL);
  ASSERT_NE(com::peek_error_info(), nullptr);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "broken");
  EXPECT_EQ(info->source, "Src.1");
  EXPECT_EQ(info->help_file, "help.hlp");
  EXPECT_EQ(info->help_context, 7u);
  EXPECT_FALSE(com::take_error_info());
}

TEST(errorinfo_test, each_thread_has_its_own) {
  com::report_error(com::E_FAIL, "main thread");
  std::string seen_in_other = "unset";
  std::thread([&] {
    // A fresh thread sees no info from the main thread, and its own report leaves the main
    // thread's info intact.
    seen_in_other = com::peek_error_info() ? "leaked" : "none";
    com::report_error(com::E_FAIL, "other thread");
  }).join();
  EXPECT_EQ(seen_in_other, "none");
  EXPECT_EQ(com::take_error_info()->description, "main thread");
}

}  // namespace
