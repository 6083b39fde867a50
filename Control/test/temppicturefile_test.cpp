/*
 * Tests the temporary picture file name and how it is claimed. Each test points TMPDIR at a fresh
 * folder of its own, so the expected name is that folder joined with q7700, the process id and
 * .wmf. Claiming must leave an empty regular file under the name, truncating a stale file and
 * replacing a symbolic link without writing through it or creating its target. A directory under
 * the name, or a link the process may not remove, gives an empty string and stays in place.
 */
#include "control/temppicturefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "com/testing/child_process.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// A temporary folder of the test's own, named by $TMPDIR while the test runs.
class temppicturefile_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is kept so TearDown can put it back, or unset TMPDIR when there was none.
    if (const char* was = std::getenv("TMPDIR")) saved_ = was;
    std::string pattern = (fs::temp_directory_path() / "temppicturefile_test.XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the name of the folder it
    // created.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::setenv("TMPDIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("TMPDIR", saved_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    // The root-only test opens the folder to everyone with the sticky bit; owner permissions come
    // back before the folder is removed.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  fs::path name() const { return folder_ / ("q7700" + std::to_string(::getpid()) + ".wmf"); }

  fs::path folder_;
  std::optional<std::string> saved_;
};

TEST_F(temppicturefile_test, the_name_is_q7700_and_the_process_id_in_the_temporary_folder) {
  EXPECT_EQ(control::temp_picture_file_name(), name().string());
}

TEST_F(temppicturefile_test, claiming_creates_the_file_and_replaces_a_stale_one) {
  EXPECT_EQ(control::claim_temp_picture_file(), name().string());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name())));
  EXPECT_EQ(fs::file_size(name()), 0u);
  // A picture an earlier process of the same id left behind.
  std::ofstream(name()) << "stale";
  EXPECT_EQ(control::claim_temp_picture_file(), name().string());
  EXPECT_EQ(fs::file_size(name()), 0u);
}

TEST_F(temppicturefile_test, a_link_planted_under_the_name_is_removed_and_never_followed) {
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  // The link to nothing-yet dangles, which checks that claiming does not create a link's target.
  for (const fs::path& target : {victim, folder_ / "nothing-yet"}) {
    fs::create_symlink(target, name());
    EXPECT_EQ(control::claim_temp_picture_file(), name().string());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name()))) << target;
    EXPECT_FALSE(fs::exists(folder_ / "nothing-yet"));
    fs::remove(name());
  }
  EXPECT_EQ(contents(victim), "keep me");
}

TEST_F(temppicturefile_test, a_name_that_cannot_be_had_gives_no_file) {
  // A folder under the name is never removed.
  fs::create_directory(name());
  std::ofstream(name() / "inside") << "x";
  EXPECT_EQ(control::claim_temp_picture_file(), "");
  EXPECT_TRUE(fs::exists(name() / "inside"));
  fs::remove_all(name());
}

TEST_F(temppicturefile_test, someone_elses_link_in_a_shared_folder_stays_and_gives_no_file) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link an ordinary user may not remove";
  // A folder like /tmp: everyone may create, only owners may remove.
  fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::permissions(victim, fs::perms::all);
  // The child plants the link as root, then drops to an ordinary user, who may not remove another
  // user's link in a sticky folder. Its exit code tells which check failed: 1 for a claimed file,
  // 2 for a link that went away.
  int code = com::testing::in_child([&] {
    // Planted by root under the name the child (an ordinary user) will use.
    fs::create_symlink(victim, control::temp_picture_file_name());
    if (!com::testing::drop_privileges()) return com::testing::kCannotDrop;
    if (!control::claim_temp_picture_file().empty()) return 1;
    return fs::is_symlink(fs::symlink_status(control::temp_picture_file_name())) ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(contents(victim), "keep me");
}

}  // namespace
