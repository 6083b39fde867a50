/*
 * Exercises the zip package layer, and the workbook built on it, with files made or altered by
 * hand. Archives that are not whole, part names that are not plain relative paths, duplicate names
 * and entry sizes falsified in the raw bytes must be refused, each with a description read through
 * last_error. Sizes are checked when a part is read, so a package can open and still fail on one
 * part. Saving writes a new archive in which unwritten parts are copied as they are and written
 * ones replace or add parts; a failed save must leave the old file and the folder listing as they
 * were.
 */
#include "office/package.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "com/testing/file_size_limit.h"
#include "office/workbook.h"
#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

// Each test gets a scratch folder from the base fixture and has no state of its own.
class package_test : public testing::ScratchFolder {};

// Sets the uncompressed size of every entry named name, in its local header and in the
// central directory, to size: an entry that claims more than it holds.
void claim_size(const std::filesystem::path& path, const std::string& name, std::uint32_t size) {
  std::string bytes = testing::read_file(path);
  // Walks every occurrence of the signature; the name length is read as a 16-bit little-endian
  // field, and only headers whose name matches get the 32-bit little-endian size overwritten. The
  // compressed size and CRC are left alone, so the entry's data no longer matches the size it
  // claims.
  auto patch = [&](const std::string& signature, std::size_t size_at, std::size_t name_length_at, std::size_t name_at) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
      auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + name_length_at])) |
                    static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + name_length_at + 1])) << 8;
      if (bytes.compare(at + name_at, length, name) != 0) continue;
      for (int k = 0; k < 4; ++k) bytes[at + size_at + k] = static_cast<char>(size >> (8 * k));
    }
  };
  // Local file header: uncompressed size at offset 22, name length at 26, name at 30.
  patch(std::string("PK\x03\x04", 4), 22, 26, 30);
  // Central directory header: uncompressed size at 24, name length at 28, name at 46; patching
  // both keeps the two copies in agreement on the false size.
  patch(std::string("PK\x01\x02", 4), 24, 28, 46);
  testing::write_file(path, bytes);
}

TEST_F(package_test, refuses_files_that_are_no_intact_package_and_keeps_them) {
  auto workbook = file("book.xlsx");
  testing::write_zip(workbook, testing::minimal_workbook());
  std::string whole = testing::read_file(workbook);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each case must fail to open with the same message and leave the file byte for byte as written.
  // Halving the file loses the central directory at its end, while cutting 10 bytes damages only
  // the end-of-central-directory record, which is at least 22 bytes long.
  for (const Case& c : {Case{"text", "just some text\n", "is not a valid office package"},
                        Case{"empty", "", "is not a valid office package"},
                        Case{"truncated", whole.substr(0, whole.size() / 2), "is not a valid office package"},
                        Case{"cut before the end record", whole.substr(0, whole.size() - 10), "is not a valid office package"}}) {
    auto path = file(std::string(c.what) + ".xlsx");
    testing::write_file(path, c.bytes);
    auto opened = Workbook::open(path);
    ASSERT_FALSE(opened) << c.what;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.what;
    EXPECT_EQ(testing::read_file(path), c.bytes) << c.what;
  }
}

TEST_F(package_test, refuses_what_is_no_regular_file_without_blocking) {
  auto fifo = file("pipe.xlsx");
  // Opening a FIFO for reading blocks until a writer appears, so this test hangs unless the kind
  // of file is checked first; the folder itself must be refused as well.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(Package::open(fifo));
  EXPECT_NE(last_error().find("is not a regular file"), std::string::npos);
  EXPECT_FALSE(Package::open(folder_));
}

TEST_F(package_test, refuses_part_names_that_climb_out_of_the_package) {
  // Parent steps, absolute paths, a drive letter, a backslash, a "." step and an empty step must
  // all be refused with one message; the same file is rewritten on each pass.
  for (const char* name : {"../evil.xml", "xl/../../evil.xml", "/etc/evil.xml", "xl/./sheet.xml", "C:/evil.xml",
                           "xl\\evil.xml", "xl//evil.xml"}) {
    auto path = file("climb.xlsx");
    auto entries = testing::minimal_workbook();
    entries.push_back({name, "<x/>"});
    testing::write_zip(path, entries);
    EXPECT_FALSE(Package::open(path)) << name;
    EXPECT_NE(last_error().find("would lie outside the package"), std::string::npos) << name;
  }
}

TEST_F(package_test, refuses_two_parts_of_one_name) {
  auto path = file("twice.xlsx");
  testing::write_zip(path, {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}});
  // Rename the second entry to the first one's name in both of its headers.
  std::string bytes = testing::read_file(path);
  // The contents "<b/>" hold no "b.xml", so only the names in the local header and the central
  // directory change; the error must name the archive.
  for (std::size_t at = bytes.find("b.xml"); at != std::string::npos; at = bytes.find("b.xml", at + 1)) bytes[at] = 'a';
  testing::write_file(path, bytes);
  EXPECT_FALSE(Package::open(path));
  std::string error = last_error();
  EXPECT_NE(error.find("twice.xlsx"), std::string::npos) << error;
}

TEST_F(package_test, a_part_that_claims_a_huge_size_is_refused_before_it_is_read) {
  auto path = file("bomb.xlsx");
  testing::write_zip(path, testing::minimal_workbook());
  // 0xFFFFFF00 is 4294967040, the number the message must quote. Opening still succeeds because
  // the size is checked only when the part is read, while Workbook::open fails because it has to
  // read xl/workbook.xml.
  claim_size(path, "xl/workbook.xml", 0xFFFFFF00u);
  auto package = Package::open(path);
  ASSERT_TRUE(package) << last_error();
  auto part = package->read("xl/workbook.xml");
  ASSERT_FALSE(part);
  EXPECT_NE(last_error().find("claims 4294967040 bytes"), std::string::npos);
  EXPECT_FALSE(Workbook::open(path));
}

TEST_F(package_test, a_part_longer_than_it_claims_is_refused) {
  auto path = file("liar.xlsx");
  testing::write_zip(path, testing::minimal_workbook());
  // The real part is longer than 10 bytes, so its decompressed data runs past what the headers
  // claim.
  claim_size(path, "xl/workbook.xml", 10);
  auto package = Package::open(path);
  ASSERT_TRUE(package) << last_error();
  EXPECT_FALSE(package->read("xl/workbook.xml"));
  EXPECT_NE(last_error().find("other than the 10 bytes it claims"), std::string::npos);
}

TEST_F(package_test, saving_copies_unwritten_parts_as_they_are_and_replaces_written_ones) {
  auto source = file("in.zip");
  // The third field marks big.bin as stored; it must come out still stored, which shows it was
  // copied rather than recompressed.
  testing::write_zip(source, {{"a.xml", "<a/>"}, {"big.bin", std::string(100000, 'x'), true}, {"b.xml", "<b/>"}});
  auto package = Package::open(source);
  ASSERT_TRUE(package);
  package->write("b.xml", "<b>new</b>");
  package->write("c.xml", "<c/>");
  auto target = file("out.zip");
  ASSERT_EQ(package->save(target), com::S_OK);
  auto parts = testing::read_zip(target);
  EXPECT_EQ(parts, (std::map<std::string, std::string>{
                       {"a.xml", "<a/>"}, {"big.bin", std::string(100000, 'x')}, {"b.xml", "<b>new</b>"}, {"c.xml", "<c/>"}}));
  // Copied, not recompressed: an entry stored uncompressed stays so.
  EXPECT_TRUE(testing::is_stored(target, "big.bin"));
  // Only the source and the target remain, so no temporary file is left beside them.
  EXPECT_EQ(listing(), (std::vector<std::string>{"in.zip", "out.zip"}));
}

TEST_F(package_test, a_failed_save_leaves_the_old_file_and_no_temporary) {
  auto source = file("in.zip");
  testing::write_zip(source, {{"a.xml", "<a/>"}});
  auto package = Package::open(source);
  ASSERT_TRUE(package);
  package->write("a.xml", "<changed/>");
  // The target is a folder, which is never replaced: the save is refused before anything is written.
  auto blocked = file("blocked");
  std::filesystem::create_directories(blocked / "inside");
  EXPECT_NE(package->save(blocked), com::S_OK);
  EXPECT_NE(last_error().find("cannot save"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  // A target whose parent folder does not exist fails too.
  EXPECT_FALSE(package->save(folder_ / "missing" / "out.zip") == com::S_OK);
  {  // Writing the archive fails half way (a full disk, here a limit on the file size).
    // While limit lives, files may grow to 40 bytes only, so writing the new archive fails part
    // way through.
    com::testing::FileSizeLimit limit(40);
    EXPECT_NE(package->save(source), com::S_OK);
    EXPECT_NE(last_error().find("cannot save"), std::string::npos) << last_error();
  }
  // After all three failures the folder holds nothing new, and the source still has its old part.
  EXPECT_EQ(listing(), (std::vector<std::string>{"blocked", "in.zip"}));
  EXPECT_EQ(testing::read_zip(source).at("a.xml"), "<a/>");
}

TEST_F(package_test, saving_over_the_opened_file_keeps_its_permissions) {
  auto path = file("book.zip");
  testing::write_zip(path, {{"a.xml", "<a/>"}});
  // The permissions are set to 0640 before opening; saving over the same path must carry them over
  // to the file that replaces it.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  auto package = Package::open(path);
  ASSERT_TRUE(package);
  package->write("b.xml", "<b/>");
  ASSERT_EQ(package->save(path), com::S_OK);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // b.xml is added beside a.xml, giving two parts.
  EXPECT_EQ(testing::read_zip(path).size(), 2u);
}

}  // namespace
}  // namespace office
