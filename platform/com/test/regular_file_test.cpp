// Whole-file reads of regular files: bounded, and never waiting on a FIFO planted under the name;
// new files made only under free names.
#include "com/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace com {
namespace {

class regular_file_test : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so parallel test processes and tests
  // never share a folder.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("regular_file_test." + std::to_string(::getpid()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Creates or truncates folder_/name with the given bytes and returns its path; the temporary
  // stream is closed before the return.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(regular_file_test, reads_whole_files_up_to_the_limit_and_refuses_larger_ones) {
  // 25 bytes including an embedded zero, with the length given so the string does not end at the
  // zero.
  const std::string text("line 1\nline 2\0 and a zero", 25);
  struct Case {
    std::size_t limit;
    RegularFileRead outcome;
  } cases[] = {{25, RegularFileRead::ok}, {1000, RegularFileRead::ok}, {24, RegularFileRead::too_large},
               {0, RegularFileRead::too_large}};
  auto path = write("bytes", text);
  for (const Case& c : cases) {
    // Starting from "stale" checks that bytes is always replaced: with the whole file on ok, and
    // with an empty string on too_large.
    std::string bytes = "stale";
    int error = -2;
    EXPECT_EQ(read_regular_file(path, c.limit, bytes, error), c.outcome) << c.limit;
    EXPECT_EQ(bytes, c.outcome == RegularFileRead::ok ? text : "") << c.limit;
  }
  std::string bytes;
  int error = 0;
  // An empty file fits even a limit of zero.
  EXPECT_EQ(read_regular_file(write("empty", ""), 0, bytes, error), RegularFileRead::ok);
  EXPECT_EQ(bytes, "");
}

TEST_F(regular_file_test, missing_files_folders_and_fifos_cannot_be_opened_and_say_why) {
  auto fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    int error;
  } cases[] = {{folder_ / "missing", ENOENT}, {folder_, kNotRegularFile}, {fifo, kNotRegularFile}};
  for (const Case& c : cases) {
    std::string bytes;
    int error = 0;
    EXPECT_EQ(read_regular_file(c.path, 100, bytes, error), RegularFileRead::cannot_open) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(open_regular_file_error(kNotRegularFile), "it is not a regular file");
}

TEST_F(regular_file_test, a_new_file_takes_only_a_free_name_and_never_follows_a_link) {
  int error = -1;
  EXPECT_TRUE(create_new_file(folder_ / "free", 0600, error));
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_ / "free")));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "free"), 0u);

  auto target = write("target", "kept");
  std::filesystem::create_symlink(target, folder_ / "link");
  std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "dangling");
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // "." names the folder itself; each of these names, even the dangling link, must fail with
  // EEXIST.
  for (const char* taken : {"target", "link", "dangling", "fifo", "."}) {
    error = 0;
    EXPECT_FALSE(create_new_file(folder_ / taken, 0600, error)) << taken;
    EXPECT_EQ(error, EEXIST) << taken;
  }
  // The dangling link was not followed, since its target still does not exist.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));
  std::string bytes;
  EXPECT_EQ(read_regular_file(target, 100, bytes, error), RegularFileRead::ok);
  EXPECT_EQ(bytes, "kept");
}

}  // namespace
}  // namespace com
