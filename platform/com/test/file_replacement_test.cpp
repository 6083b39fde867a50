// Replacing files whole: what lands, with which mode and owner, and what a failure leaves.
#include "com/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "com/regular_file.h"
#include "com/testing/file_size_limit.h"

namespace com {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from mkdtemp, which TearDown removes whole, so listing() shows
// only what the test made.
class file_replacement_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern holds the created path
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "file_replacement_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path put(const std::string& name, const std::string& text) {
    // The temporary stream is written and closed by the end of the statement, before the path is
    // returned.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }
  static mode_t mode_of(const fs::path& path) {
    struct stat info {};
    // Keeps the permission bits together with setuid, setgid and sticky; a failed stat, such as on
    // a missing file, gives 0.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  fs::path folder_;
};

TEST_F(file_replacement_test, writes_new_files_and_replaces_old_ones_keeping_their_mode) {
  const auto old_file = put("old.csv", "an older and much longer file than the new one");
  ASSERT_EQ(::chmod(old_file.c_str(), 0640), 0);
  const auto linked = put("linked.csv", "old");
  // link.csv names an existing file, while dangling.csv names one that does not exist yet.
  fs::create_symlink("linked.csv", folder_ / "link.csv");
  fs::create_symlink("dangling-target.csv", folder_ / "dangling.csv");
  struct Case {
    fs::path path;
    fs::path lands_in;
    mode_t mode;
  } cases[] = {
      {folder_ / "new.csv", folder_ / "new.csv", 0640},  // 0666 less the umask set below
      {old_file, old_file, 0640},
      {folder_ / "link.csv", linked, 0640},  // the link is kept, the file it names replaced
      {folder_ / "dangling.csv", folder_ / "dangling-target.csv", 0640},
  };
  // The link's target gets the same mode, so its replacement must show 0640 as well.
  ASSERT_EQ(::chmod(linked.c_str(), 0640), 0);
  // umask returns the old mask, which is restored after the loop.
  const mode_t mask = ::umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int error = 0;
    EXPECT_EQ(write_file_atomically(c.path, std::string_view("new"), Flush::to_disk, error), FileWrite::ok);
    EXPECT_EQ(read(c.lands_in), "new");
    EXPECT_EQ(mode_of(c.lands_in), c.mode);
  }
  ::umask(mask);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.csv"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.csv"));
  // No temporary is left behind, and the dangling link's target now exists.
  EXPECT_EQ(listing(), (std::set<std::string>{"new.csv", "old.csv", "linked.csv", "link.csv", "dangling.csv",
                                              "dangling-target.csv"}));

  // A file kept private stays so, whatever the umask would give a new one.
  ASSERT_EQ(::chmod(old_file.c_str(), 0600), 0);
  int error = 0;
  ASSERT_EQ(write_file_atomically(old_file, std::string_view("again"), Flush::none, error), FileWrite::ok);
  // 0600 is kept even though a new file under the restored umask could get a different mode.
  EXPECT_EQ(mode_of(old_file), 0600u);
}

TEST_F(file_replacement_test, refuses_names_that_hold_no_regular_file_and_leaves_them_alone) {
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder");
  struct Case {
    fs::path path;
    FileWrite outcome;
    int error;
  } cases[] = {
      {folder_ / "pipe", FileWrite::cannot_create, kNotRegularFile},  // opening it would block
      {folder_ / "folder", FileWrite::cannot_create, kNotRegularFile},
      {"/dev/null", FileWrite::cannot_create, kNotRegularFile},
      {folder_ / "missing" / "a.csv", FileWrite::cannot_create, ENOENT},
      {fs::path(), FileWrite::no_file_name, EINVAL},
      {folder_ / "", FileWrite::no_file_name, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int error = 0;
    EXPECT_EQ(write_file_atomically(c.path, std::string_view("x"), Flush::none, error), c.outcome);
    // error receives the errno value, or kNotRegularFile when the name holds something other than
    // a regular file.
    EXPECT_EQ(error, c.error);
  }
  // The fifo and the folder are left as they were, and nothing else was created.
  EXPECT_EQ(fs::status(folder_ / "pipe").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
  EXPECT_EQ(listing(), (std::set<std::string>{"pipe", "folder"}));
}

TEST_F(file_replacement_test, a_failure_at_any_step_keeps_the_old_file_and_removes_the_temporary) {
  const auto path = put("kept.csv", "old content");
  int error = 0;
  {  // writing fails: the file may grow no larger than a few bytes
    // The limit holds only within this block, so the write fails with EFBIG.
    testing::FileSizeLimit limit(4);
    EXPECT_EQ(write_file_atomically(path, std::string_view("much more than four bytes"), Flush::to_disk, error),
              FileWrite::cannot_write);
    EXPECT_EQ(error, EFBIG);
  }
  {  // renaming fails: the name became a folder meanwhile
    FileReplacement replacement;
    // begin accepts a name that does not exist yet.
    ASSERT_EQ(replacement.begin(folder_ / "turns-folder", error), FileWrite::ok);
    // An empty write succeeds.
    ASSERT_TRUE(replacement.write(std::span<const std::uint8_t>(), error));
    fs::create_directories(folder_ / "turns-folder" / "inside");
    // The rename onto a now non-empty directory fails with EISDIR, which is reported as
    // cannot_write.
    EXPECT_EQ(replacement.commit(Flush::to_disk, error), FileWrite::cannot_write);
    EXPECT_EQ(error, EISDIR);
  }
  {  // a replacement that ends without commit
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(path, error), FileWrite::ok);
    ASSERT_TRUE(
        replacement.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new"), 3), error));
    // The three entries are kept.csv, turns-folder and the temporary.
    EXPECT_EQ(listing().size(), 3u);  // the temporary is there while it lasts
  }
  // Ending without commit removed the temporary and left the old content in place.
  EXPECT_EQ(read(path), "old content");
  EXPECT_EQ(listing(), (std::set<std::string>{"kept.csv", "turns-folder"}));
}

TEST_F(file_replacement_test, root_replacing_a_users_file_keeps_its_owner_and_group) {
  // Changing a file's owner needs effective uid 0, so other users skip this test.
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const auto path = put("users.csv", "old");
  // The file belongs to another user and group, so a replacement written by root must restore that
  // ownership instead of taking it.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  int error = 0;
  ASSERT_EQ(write_file_atomically(path, std::string_view("new"), Flush::none, error), FileWrite::ok);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

}  // namespace
}  // namespace com
