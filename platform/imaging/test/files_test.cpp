/*
 * Tests two file operations. save() must write exactly the encoder's bytes, and a failed write
 * must be reported with a fixed text. scratch_folder() must choose its folder from XDG_RUNTIME_DIR
 * or TMPDIR, create it private, and refuse one that others may enter or a file in its place.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imaging/codec.h"
#include "imaging/files.h"
#include "test_images.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class files_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place with a unique name and creates that folder, so each
    // test gets a fresh root.
    std::string pattern = (fs::temp_directory_path() / "imaging-files-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    // Owner access is restored first, so remove_all can list and delete the contents whatever
    // permissions a test left on the root.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  static Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path folder_;
};

TEST_F(files_test, save_writes_the_encoded_file_and_fails_with_the_files_text) {
  const Image image = testing::sample_image();
  ASSERT_EQ(save(image, folder_ / "a.png", FileFormat::png), Code::success);
  EXPECT_EQ(read(folder_ / "a.png"), encode(image, FileFormat::png).value());
  // The texts a client reads for each way a write fails.
  ASSERT_EQ(::mkfifo((folder_ / "pipe.png").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string_view text;
  } cases[] = {{folder_ / "none" / "a.png", "Not able to open file"},
               {folder_ / "pipe.png", "Not able to open file"},
               {folder_ / "", "Invalid filename specified"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(describe(save(image, c.path, FileFormat::png)), c.text);
  }
  EXPECT_EQ(fs::status(folder_ / "pipe.png").type(), fs::file_type::fifo);
}

class scratch_folder_test : public files_test {
 protected:
  void SetUp() override {
    files_test::SetUp();
    // Both variables are process-wide, so their values, or their absence, are kept for TearDown to
    // put back.
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    files_test::TearDown();
  }
  // With no runtime folder, the scratch folder is "qor-" plus the effective user id, placed under
  // TMPDIR, which SetUp points at folder_.
  fs::path expected() const { return folder_ / ("qor-" + std::to_string(::geteuid())); }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(scratch_folder_test, is_made_private_under_the_temporary_folder_or_the_runtime_folder) {
  const auto made = scratch_folder();
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.value(), expected());
  EXPECT_EQ(fs::status(expected()).permissions() & fs::perms::all, fs::perms::owner_all);
  // A second call finds the folder that the first one made and still succeeds.
  EXPECT_TRUE(scratch_folder().ok());  // found the second time

  fs::create_directory(folder_ / "runtime");
  ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  const auto runtime = scratch_folder();
  ASSERT_TRUE(runtime.ok());
  // Under the runtime folder the name is plain "qor", without the user id.
  EXPECT_EQ(runtime.value(), folder_ / "runtime" / "qor");
}

TEST_F(scratch_folder_test, takes_a_link_of_ours_to_a_private_folder) {
  fs::create_directory(folder_ / "real");
  fs::permissions(folder_ / "real", fs::perms::owner_all);
  // A symlink at the expected path is accepted when it points to an owner-only folder.
  fs::create_directory_symlink(folder_ / "real", expected());
  EXPECT_TRUE(scratch_folder().ok());
}

TEST_F(scratch_folder_test, refuses_a_folder_others_may_enter_or_a_file_in_its_place) {
  fs::create_directory(expected());
  // Group read and execute let others enter the folder, so it is refused with cannot_open and a
  // reason.
  fs::permissions(expected(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  std::string why;
  const auto open = scratch_folder(&why);
  ASSERT_FALSE(open.ok());
  EXPECT_EQ(open.error(), Code::cannot_open);
  EXPECT_NE(why.find("not a private folder"), std::string::npos);

  fs::remove(expected());
  // A regular file at the path is refused as well.
  std::ofstream(expected()) << "planted";
  EXPECT_FALSE(scratch_folder().ok());
}

}  // namespace
}  // namespace imaging
