/*
 * Shared test helpers: a scratch folder for each test, zip reading and writing through libzip,
 * whole-file reads and writes, a minimal five-part workbook package, the text of the last COM
 * error, and runs of external commands (the Python reader, headless LibreOffice) that return the
 * exit status with the combined output. The zip helpers hold whole entries in memory as strings
 * keyed by entry name. ScratchFolder::SetUp must run before file paths are used, and TearDown
 * removes everything the test wrote.
 */
#include "office_fixture.h"

#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "com/errorinfo.h"

namespace office::testing {

// mkdtemp fills in the XXXXXX in the buffer itself; if it fails, ASSERT returns from SetUp and
// folder_ stays unset.
void ScratchFolder::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "office_test.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
}

void ScratchFolder::TearDown() { std::filesystem::remove_all(folder_); }

// Only the top level is listed, and the names are sorted so that tests do not depend on directory
// order.
std::vector<std::string> ScratchFolder::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  // ZIP_TRUNCATE drops any existing entries, so the archive holds exactly the given ones.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& e : entries) {
    // Flag 0 tells libzip not to free the buffer; the bytes belong to entries, which outlives
    // zip_close, where the data is actually read.
    zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << e.name;
    // Entries marked stored are written uncompressed; the others get libzip's default method.
    if (e.stored) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // Nothing reaches the disk until zip_close writes the archive.
  ASSERT_EQ(zip_close(zip), 0);
}

std::map<std::string, std::string> read_zip(const std::filesystem::path& path) {
  std::map<std::string, std::string> parts;
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
  EXPECT_NE(zip, nullptr) << path;
  if (!zip) return parts;
  // Each entry is read whole into memory; a short read is flagged, but the part is still recorded.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(file, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_fclose(file);
    parts[st.name] = std::move(bytes);
  }
  // zip_discard closes the archive without writing it, since it was only read.
  zip_discard(zip);
  return parts;
}

// Also returns false when the archive cannot be opened or has no such entry.
bool is_stored(const std::filesystem::path& path, const std::string& name) {
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
  zip_stat_t st;
  bool stored = zip && zip_stat(zip, name.c_str(), 0, &st) == 0 && st.comp_method == ZIP_CM_STORE;
  if (zip) zip_discard(zip);
  return stored;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  // Moving out of the stream lets the C++20 rvalue str() hand over its buffer without a copy.
  return std::move(out).str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The entries come in a fixed order that callers index into, with entries[1] being _rels/.rels. A
// non-empty workbook_xml replaces the default one-sheet workbook part, and the sheet is the only
// entry written uncompressed.
std::vector<ZipEntry> minimal_workbook(const std::string& workbook_xml) {
  const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  return {
      {"[Content_Types].xml",
       head + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
              R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
              R"(</Types>)"},
      {"_rels/.rels",
       head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
              R"(</Relationships>)"},
      {"xl/workbook.xml",
       workbook_xml.empty()
           ? head + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    R"(<sheets><sheet name="Only" sheetId="1" r:id="rId1"/></sheets></workbook>)"
           : workbook_xml},
      {"xl/_rels/workbook.xml.rels",
       head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
              R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       head + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)",
       true},
  };
}

std::string last_error() {
  auto info = com::take_error_info();
  // An empty string means no error info was pending.
  return info ? info->description : std::string();
}

std::pair<int, std::string> run_reader(const std::string& command, const std::filesystem::path& file) {
  // The file path is wrapped in single quotes for the shell.
  return run_command(std::string(ZDX_PYTHON) + " " + ZDX_OFFICE_READER + " " + command + " '" + file.string() + "'");
}

int run_soffice(const std::string& format, const std::filesystem::path& file, const std::filesystem::path& folder) {
  // timeout ends a stuck conversion after 120 seconds; the profile lives in .profile inside the
  // output folder, so each folder gets its own.
  auto [status, output] = run_command("timeout 120 soffice -env:UserInstallation=file://" + (folder / ".profile").string() +
                                      " --headless --convert-to " + format + " --outdir '" + folder.string() + "' '" +
                                      file.string() + "'");
  EXPECT_EQ(status, 0) << output;
  return status;
}

std::pair<int, std::string> run_command(const std::string& command) {
  std::string line = command + " 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  // -1 with a message when the shell cannot be started.
  if (!pipe) return {-1, "cannot run " + line};
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  // pclose returns the wait status, and a run ended by a signal maps to -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace office::testing
