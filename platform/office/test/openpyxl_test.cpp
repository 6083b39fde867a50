// Checks what the workbook model writes with an independent reader, Debian's openpyxl.
#include <gtest/gtest.h>
#include <set>

#include <nlohmann/json.hpp>

#include "office/workbook.h"
#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

// Fixture for tests that save through the workbook model and then read the result with the
// openpyxl reader, so what is checked is what an independent reader makes of the file.
class openpyxl_test : public testing::ScratchFolder {
 protected:
  // Meant for fixed, well-formed address literals only: the parse result is taken with value() and
  // never checked.
  static CellAddress at(const char* text) { return CellAddress::parse(text).value(); }
  static nlohmann::json dump(const std::filesystem::path& path) {
    auto [status, output] = testing::run_reader("dump", path);
    EXPECT_EQ(status, 0) << output;
    // If the reader fails, the test is already marked failed and an empty object comes back, so
    // the later at() lookups throw instead of parsing the error output.
    return status == 0 ? nlohmann::json::parse(output) : nlohmann::json::object();
  }
  // Fills a sheet as a transfer does: labels, values, formats, widths.
  static void fill(Worksheet& sheet) {
    // The label holds XML's special characters, so it reads back intact only if the writer escapes
    // them.
    ASSERT_EQ(sheet.set_text(at("A1"), "Time <s> & \"Volt\""), com::S_OK);
    ASSERT_EQ(sheet.set_bold(at("A1"), true), com::S_OK);
    ASSERT_EQ(sheet.set_underline(at("A1"), true), com::S_OK);
    ASSERT_EQ(sheet.set_alignment(at("A1"), HorizontalAlignment::center), com::S_OK);
    // from takes the row first, so (1, 2) is B1; the leading and trailing spaces and the non-ASCII
    // letters must survive unchanged.
    ASSERT_EQ(sheet.set_text(CellAddress::from(1, 2).value(), "  Größe µV  "), com::S_OK);
    ASSERT_EQ(sheet.set_number(at("A2"), 1.25e-9), com::S_OK);
    ASSERT_EQ(sheet.set_number_format(at("A2"), "0.00E+00"), com::S_OK);
    ASSERT_EQ(sheet.set_number(at("B2"), -0.1), com::S_OK);
    ASSERT_EQ(sheet.set_number_format(at("B2"), "0.000\" V\""), com::S_OK);
    // Row 3, column 28 is AB3, a column past Z, so a two-letter column name is exercised; the
    // number gets no format of its own and reads back as "General".
    ASSERT_EQ(sheet.set_number(CellAddress::from(3, 28).value(), 12345678.875), com::S_OK);
    ASSERT_EQ(sheet.set_alignment(CellAddress::from(3, 28).value(), HorizontalAlignment::right), com::S_OK);
    // Columns are numbered from 1: 1 is A and 28 is AB.
    ASSERT_EQ(sheet.set_column_width(1, 20), com::S_OK);
    ASSERT_EQ(sheet.set_column_width(28, 8.43), com::S_OK);
  }
  static void expect_filled(const nlohmann::json& sheet) {
    const auto& cells = sheet.at("cells");
    EXPECT_EQ(cells.at("A1").at("value"), "Time <s> & \"Volt\"");
    EXPECT_EQ(cells.at("A1").at("bold"), true);
    EXPECT_EQ(cells.at("A1").at("underline"), "single");
    EXPECT_EQ(cells.at("A1").at("horizontal"), "center");
    EXPECT_EQ(cells.at("B1").at("value"), "  Größe µV  ");
    EXPECT_EQ(cells.at("B1").at("bold"), false);
    EXPECT_EQ(cells.at("A2").at("value"), 1.25e-9);
    EXPECT_EQ(cells.at("A2").at("number_format"), "0.00E+00");
    EXPECT_EQ(cells.at("B2").at("value"), -0.1);
    EXPECT_EQ(cells.at("B2").at("number_format"), "0.000\" V\"");
    EXPECT_EQ(cells.at("AB3").at("value"), 12345678.875);
    EXPECT_EQ(cells.at("AB3").at("horizontal"), "right");
    EXPECT_EQ(cells.at("AB3").at("number_format"), "General");
    // 20 characters of 7-pixel digits plus 5 pixels of padding, in 1/256 units.
    EXPECT_DOUBLE_EQ(sheet.at("widths").at("A").get<double>(), 20.7109375);
    // 8.43 characters give 8.43 * 7 + 5 = 64.01 pixels; 64.01 / 7 * 256 = 2340.9, truncated to
    // 2340, and 2340 / 256 = 9.140625.
    EXPECT_DOUBLE_EQ(sheet.at("widths").at("AB").get<double>(), 9.140625);
  }
};

TEST_F(openpyxl_test, reads_values_formats_fonts_alignment_and_widths_we_wrote) {
  auto path = file("ours.xlsx");
  // The file does not exist yet: the opened workbook holds one empty sheet, the added sheet is
  // placed before it and becomes the active one, and save creates the file.
  auto book = Workbook::open(path);
  ASSERT_TRUE(book);
  auto added = book->add_worksheet("Waveform");
  ASSERT_TRUE(added);
  fill(**added);
  ASSERT_EQ(book->save(), com::S_OK) << last_error();

  auto json = dump(path);
  ASSERT_EQ(json.at("sheets").size(), 2u);
  EXPECT_EQ(json.at("active"), "Waveform");
  EXPECT_EQ(json.at("sheets")[0].at("name"), "Waveform");
  expect_filled(json.at("sheets")[0]);
  EXPECT_TRUE(json.at("sheets")[1].at("cells").empty());
}

TEST_F(openpyxl_test, a_workbook_written_by_openpyxl_keeps_every_part_and_gains_a_sheet) {
  auto path = file("foreign.xlsx");
  // The reader's "foreign" command writes a workbook with the sheets "Data" and "Second", "Second"
  // active; its parts are kept as the baseline.
  auto [status, output] = testing::run_reader("foreign", path);
  ASSERT_EQ(status, 0) << output;
  auto before = testing::read_zip(path);

  auto book = Workbook::open(path);
  ASSERT_TRUE(book) << last_error();
  ASSERT_EQ(book->sheet_count(), 2u);
  EXPECT_EQ(book->active_sheet().name(), "Second");
  // The new sheet goes before the active "Second", so it lands at index 1 and becomes active.
  auto added = book->add_worksheet("Run 1");
  ASSERT_TRUE(added);
  fill(**added);
  ASSERT_EQ(book->save(), com::S_OK) << last_error();

  // The parts that list sheets and styles are patched; every other one is the same bytes.
  auto after = testing::read_zip(path);
  const std::set<std::string> patched{"[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                      "xl/styles.xml"};
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.contains(name)) << name;
    if (!patched.contains(name)) {
      EXPECT_EQ(after.at(name), bytes) << name;
    }
  }
  // Exactly one part is new, the part of the added sheet.
  EXPECT_EQ(after.size(), before.size() + 1);

  auto json = dump(path);
  ASSERT_EQ(json.at("sheets").size(), 3u);
  EXPECT_EQ(json.at("active"), "Run 1");
  EXPECT_EQ(json.at("sheets")[0].at("name"), "Data");
  EXPECT_EQ(json.at("sheets")[1].at("name"), "Run 1");
  EXPECT_EQ(json.at("sheets")[2].at("name"), "Second");
  expect_filled(json.at("sheets")[1]);
  // What openpyxl wrote still reads as it wrote it.
  const auto& data = json.at("sheets")[0];
  EXPECT_EQ(data.at("cells").at("A1").at("bold"), true);
  EXPECT_EQ(data.at("cells").at("B2").at("horizontal"), "right");
  EXPECT_DOUBLE_EQ(data.at("widths").at("A").get<double>(), 30.0);
  EXPECT_EQ(json.at("sheets")[2].at("cells").at("A1").at("value"), "second sheet");
  // The name local to "Second" follows it to its new position.
  EXPECT_NE(after.at("xl/workbook.xml").find(R"(localSheetId="2")"), std::string::npos);
}

}  // namespace
}  // namespace office
