/*
 * Checks the process helpers: the executable's absolute folder, setting an environment variable in
 * the running process with name checks, the temporary folder chosen from TMPDIR, and the process
 * id.
 */
#include "com/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
  // An empty name and a name containing '=' are both refused with an error record.
  for (const char* bad : {"", "A=B"}) {
    com::clear_error_info();
    EXPECT_EQ(com::set_process_environment(bad, "x"), com::E_INVALIDARG) << bad;
    EXPECT_TRUE(com::take_error_info().has_value());
  }
}

TEST(process_test, the_temporary_folder_is_an_absolute_tmpdir_or_tmp) {
  const char* was = std::getenv("TMPDIR");
  // TMPDIR is saved here and restored after the cases, so later tests see the environment
  // unchanged.
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  struct Case {
    std::optional<std::string> tmpdir;
    std::filesystem::path folder;
  };
  // Only an absolute TMPDIR is used; an unset, empty or relative one falls back to /tmp.
  const Case cases[] = {{std::nullopt, "/tmp"}, {"", "/tmp"}, {"relative/dir", "/tmp"}, {"/var/tmp", "/var/tmp"}};
  for (const auto& c : cases) {
    if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir->c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(com::temp_folder(), c.folder) << c.tmpdir.value_or("unset");
  }
  if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(com::process_id(), static_cast<std::uint32_t>(::getpid()));
}

}  // namespace
