// Helpers of the office tests: a scratch folder, zip files made and read with libzip
// directly (not through the package under test), and the openpyxl reader.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace office::testing {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path file(const std::string& name) const { return folder_ / name; }
  // Names of the files in the folder, to show that a failed save leaves nothing behind.
  std::vector<std::string> listing() const;

  std::filesystem::path folder_;
};

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool stored = false;  // kept uncompressed, else deflated
};
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);
// Every entry's uncompressed bytes, by name.
std::map<std::string, std::string> read_zip(const std::filesystem::path& path);
// Whether the entry is stored uncompressed in the file.
bool is_stored(const std::filesystem::path& path, const std::string& name);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The parts of a small valid workbook with one sheet "Only", its workbook part replaced
// when workbook_xml is given.
std::vector<ZipEntry> minimal_workbook(const std::string& workbook_xml = {});

// The description the last failure published on this thread, taken; "" when none.
std::string last_error();

// Runs a shell command line; returns its exit status and output (with standard error).
std::pair<int, std::string> run_command(const std::string& line);
// Runs the openpyxl reader with a command and a file; returns its exit status and output.
std::pair<int, std::string> run_reader(const std::string& command, const std::filesystem::path& file);
// Converts file with headless LibreOffice to the format ("pdf", "xlsx") into folder, with
// a profile of its own there so that other LibreOffice runs do not interfere; its exit status.
int run_soffice(const std::string& format, const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace office::testing
