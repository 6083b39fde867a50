/*
 * Tests Workbook end to end against files in a scratch folder. A book opened at a new path starts
 * with the single sheet Sheet1, and each added sheet goes before the active one and becomes
 * active. Names, cell values, widths and formats outside spreadsheet limits are refused with
 * E_INVALIDARG and a message that last_error() returns. Other cases write hand-built zip packages:
 * malformed or DOCTYPE-bearing parts make open fail, and a foreign workbook's existing sheet part
 * survives a save byte for byte. A process killed in the middle of saving leaves a file that still
 * opens.
 */
#include "office/workbook.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

class workbook_test : public testing::ScratchFolder {
 protected:
  // Lists the names in index order, so a test can compare the whole sheet order at once.
  static std::vector<std::string> names(Workbook& book) {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < book.sheet_count(); ++i) list.push_back(book.sheet(i).name());
    return list;
  }
  // value() assumes the text parses; every caller passes a literal address such as "A1".
  static CellAddress at(const char* text) { return CellAddress::parse(text).value(); }
};

TEST_F(workbook_test, a_new_sheet_goes_before_the_active_one_and_becomes_active) {
  auto path = file("new.xlsx");
  auto book = Workbook::open(path);
  ASSERT_TRUE(book) << last_error();
  EXPECT_EQ(names(*book), (std::vector<std::string>{"Sheet1"}));
  ASSERT_TRUE(book->add_worksheet("Run 1"));
  ASSERT_TRUE(book->add_worksheet());
  // "Run 1" goes before the active Sheet1 and becomes active at index 0. The unnamed sheet then
  // goes before "Run 1" and is named Sheet2.
  EXPECT_EQ(names(*book), (std::vector<std::string>{"Sheet2", "Run 1", "Sheet1"}));
  EXPECT_EQ(book->active_index(), 0u);
  ASSERT_EQ(book->save(), com::S_OK) << last_error();

  // Reopening shows that both the order and the active index survive the round trip through the
  // file.
  auto reopened = Workbook::open(path);
  ASSERT_TRUE(reopened) << last_error();
  EXPECT_EQ(names(*reopened), (std::vector<std::string>{"Sheet2", "Run 1", "Sheet1"}));
  EXPECT_EQ(reopened->active_index(), 0u);
  // Sheets read from the file are carried over, not edited.
  EXPECT_EQ(reopened->sheet(0).set_number(at("A1"), 1), com::E_NOTIMPL);
  // The active sheet moves along with each insertion, also in a reopened file.
  auto third = reopened->add_worksheet("Third");
  ASSERT_TRUE(third);
  EXPECT_EQ(names(*reopened), (std::vector<std::string>{"Third", "Sheet2", "Run 1", "Sheet1"}));
  // The pointer that add_worksheet returns is compared with the address of the active sheet, which
  // proves that it is the same object.
  EXPECT_EQ(&reopened->active_sheet(), *third);
  // Lookup ignores case: "run 1" finds "Run 1", which now sits at index 2.
  EXPECT_EQ(reopened->find_sheet("run 1"), &reopened->sheet(2));
}

TEST_F(workbook_test, sheet_names_follow_the_spreadsheet_rules) {
  auto book = Workbook::open(file("names.xlsx"));
  ASSERT_TRUE(book);
  // 31 characters is the longest name accepted; the 32-character case below is refused.
  EXPECT_TRUE(book->add_worksheet(std::string(31, 'x')));
  // Non-ASCII letters and apostrophes inside a name pass; only a leading apostrophe is refused.
  EXPECT_TRUE(book->add_worksheet("Größe ü 'mid' quote"));
  struct Case {
    std::string name;
    const char* message;
  };
  // Each case pairs a refused name with a fragment of the message it must leave. The duplicate
  // check ignores case, so both "SHEET1" and "sheet1" clash with Sheet1.
  for (const Case& c : {Case{std::string(32, 'y'), "1 to 31 characters"}, Case{"", "1 to 31 characters"},
                        Case{"a[b", "none of"}, Case{"a]b", "none of"}, Case{"a:b", "none of"}, Case{"a*b", "none of"},
                        Case{"a?b", "none of"}, Case{"a/b", "none of"}, Case{"a\\b", "none of"}, Case{"'quoted", "apostrophe"},
                        Case{"tab\there", "control"}, Case{"SHEET1", "has a sheet \"Sheet1\" already"},
                        Case{"sheet1", "has a sheet \"Sheet1\" already"}}) {
    auto added = book->add_worksheet(c.name);
    ASSERT_FALSE(added) << c.name;
    EXPECT_EQ(added.hr(), com::E_INVALIDARG);
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.name;
  }
  // Three sheets: Sheet1 plus the two accepted above. No refused name left a sheet behind.
  EXPECT_EQ(book->sheet_count(), 3u);
  // A default name skips those taken.
  ASSERT_TRUE(book->add_worksheet("Sheet4"));
  // With Sheet1 and Sheet4 taken, the default is the lowest free number, Sheet2, not one derived
  // from the count of four sheets.
  EXPECT_EQ(book->add_worksheet().value()->name(), "Sheet2");
}

TEST_F(workbook_test, cells_refuse_values_a_spreadsheet_cannot_keep) {
  auto book = Workbook::open(file("values.xlsx"));
  ASSERT_TRUE(book);
  Worksheet& sheet = book->active_sheet();
  EXPECT_EQ(sheet.set_number(at("A1"), std::numeric_limits<double>::quiet_NaN()), com::E_INVALIDARG);
  EXPECT_EQ(sheet.set_number(at("A1"), std::numeric_limits<double>::infinity()), com::E_INVALIDARG);
  // Bytes that are not valid UTF-8 are refused, as is the control character in the next case.
  EXPECT_EQ(sheet.set_text(at("A1"), "\xff\xfe"), com::E_INVALIDARG);
  EXPECT_EQ(sheet.set_text(at("A1"), "bell\a"), com::E_INVALIDARG);
  // 32767 characters is the longest text accepted.
  EXPECT_EQ(sheet.set_text(at("A1"), std::string(32768, 'x')), com::E_INVALIDARG);
  EXPECT_EQ(sheet.set_text(at("A1"), std::string(32767, 'x')), com::S_OK);
  // Column indices start at 1, and a width of 256 is refused.
  EXPECT_EQ(sheet.set_column_width(1, 256), com::E_INVALIDARG);
  EXPECT_EQ(sheet.set_column_width(0, 10), com::E_INVALIDARG);
  EXPECT_EQ(sheet.set_number_format(at("A1"), ""), com::E_INVALIDARG);
}

TEST_F(workbook_test, parts_with_a_doctype_are_refused_as_entity_expansion_hides_there) {
  const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE workbook [<!ENTITY a "aaaaaaaaaa">)"
                             R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
                             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets>)"
                             R"(<sheet name="&c;" sheetId="1"/></sheets></workbook>)";
  const std::string external = R"(<?xml version="1.0"?><!DOCTYPE workbook SYSTEM "file:///etc/passwd"><workbook/>)";
  // The same path is rewritten for each document. Either form of DOCTYPE is refused before its
  // entities or its external reference are used.
  for (const std::string& xml : {laughs, external}) {
    auto path = file("doctype.xlsx");
    testing::write_zip(path, testing::minimal_workbook(xml));
    EXPECT_FALSE(Workbook::open(path));
    EXPECT_NE(last_error().find("has a DOCTYPE"), std::string::npos);
  }
}

TEST_F(workbook_test, packages_that_are_no_workbook_are_refused) {
  struct Case {
    const char* what;
    std::vector<testing::ZipEntry> entries;
    const char* message;
  };
  // Builds the minimal package less the one entry with the given name.
  auto without = [](const std::string& name) {
    auto entries = testing::minimal_workbook();
    std::erase_if(entries, [&](const testing::ZipEntry& e) { return e.name == name; });
    return entries;
  };
  // Each case names what is wrong, for the failure output, and the message fragment that open must
  // leave.
  for (const Case& c :
       {Case{"no package relationships", without("_rels/.rels"), "has no part \"_rels/.rels\""},
        Case{"no workbook relationships", without("xl/_rels/workbook.xml.rels"), "has no part"},
        Case{"broken xml", testing::minimal_workbook("<workbook><sheets>"), "is not well-formed XML"},
        Case{"not a workbook", testing::minimal_workbook("<document/>"), "is no workbook"},
        Case{"sheet without part",
             testing::minimal_workbook(R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                                       R"(<sheets><sheet name="A" sheetId="1" r:id="rId9"/></sheets></workbook>)"),
             "names no part"}}) {
    auto path = file("odd.xlsx");
    testing::write_zip(path, c.entries);
    EXPECT_FALSE(Workbook::open(path)) << c.what;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.what;
  }
}

TEST_F(workbook_test, a_foreign_workbook_keeps_its_parts_and_gains_a_styles_part_when_it_had_none) {
  auto path = file("minimal.xlsx");
  testing::write_zip(path, testing::minimal_workbook());
  auto before = testing::read_zip(path);
  auto book = Workbook::open(path);
  ASSERT_TRUE(book) << last_error();
  EXPECT_EQ(names(*book), (std::vector<std::string>{"Only"}));
  auto added = book->add_worksheet("New");
  ASSERT_TRUE(added);
  ASSERT_EQ((*added)->set_number(at("B2"), 0.5), com::S_OK);
  ASSERT_EQ((*added)->set_bold(at("B2"), true), com::S_OK);
  ASSERT_EQ(book->save(), com::S_OK) << last_error();
  auto after = testing::read_zip(path);
  // The untouched sheet part keeps its exact bytes through the save.
  EXPECT_EQ(after.at("xl/worksheets/sheet1.xml"), before.at("xl/worksheets/sheet1.xml"));
  // The entry also stays in the zip's stored, uncompressed form rather than being recompressed.
  EXPECT_TRUE(testing::is_stored(path, "xl/worksheets/sheet1.xml"));
  EXPECT_TRUE(after.contains("xl/worksheets/sheet2.xml"));
  // Setting bold on B2 needs a style, so the save adds the styles part that the minimal package
  // lacked.
  EXPECT_TRUE(after.contains("xl/styles.xml"));
  auto reopened = Workbook::open(path);
  ASSERT_TRUE(reopened) << last_error();
  // "New" comes first because it was inserted before the active "Only".
  EXPECT_EQ(names(*reopened), (std::vector<std::string>{"New", "Only"}));
}

TEST_F(workbook_test, a_kill_during_saves_leaves_a_whole_workbook) {
  auto path = file("killed.xlsx");
  {
    auto book = Workbook::open(path);
    ASSERT_TRUE(book);
    // The first save leaves a whole one-sheet file on disk before any child can be killed.
    ASSERT_EQ(book->save(), com::S_OK);
  }
  // Varying the delay lands the kill at different points of a save.
  for (int delay_ms : {3, 10, 25, 60}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // saves ever larger workbooks until it is killed
      auto book = Workbook::open(path);
      for (int run = 0; book; ++run) {
        auto sheet = book->add_worksheet();
        if (!sheet) break;
        // 4000 numbers per new sheet make each save larger than the last, so later saves take
        // longer and a kill is likely to meet one in progress.
        for (std::int64_t row = 1; row <= 4000; ++row)
          (void)(*sheet)->set_number(CellAddress::from(row, 1).value(), static_cast<double>(row) / 7);
        (void)book->save();
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    auto book = Workbook::open(path);
    ASSERT_TRUE(book) << "after " << delay_ms << " ms: " << last_error();
    // New sheets always go before the active one, so the last sheet is still the first save's
    // Sheet1.
    EXPECT_EQ(book->sheet(book->sheet_count() - 1).name(), "Sheet1");
    // What a kill leaves behind is at most an unfinished temporary beside the workbook.
    for (const std::string& name : listing()) EXPECT_TRUE(name == "killed.xlsx" || name.starts_with(".killed.xlsx.")) << name;
  }
}

}  // namespace
}  // namespace office
