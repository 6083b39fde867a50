// The control's property bag inside a package: one part, named by the package relationships.
#include <gtest/gtest.h>

#include "office/package.h"
#include "office/workbook.h"
#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

// Scratch-folder fixture that adds a sample bag and a substring counter for checking the package
// XML.
class control_properties_test : public testing::ScratchFolder {
 protected:
  // The sample holds an integer, a bool, a double and a nested bag, so one round trip covers each
  // kind of value.
  static com::PropertyBag sample() {
    com::PropertyBag io;
    io.write("ConnectionName", "GPIB0::7::INSTR");
    com::PropertyBag bag;
    bag.write("DataCWritten", std::int32_t{1});
    bag.write("dataTransferSaved", true);
    bag.write("Interval", 60.25);
    bag.write("IOSettings", std::move(io));
    return bag;
  }
  // The search resumes one character past each hit, so overlapping occurrences are counted too.
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(control_properties_test, the_bag_travels_in_the_workbook_and_every_other_part_stays_as_it_was) {
  auto original = file("book.xlsx");
  testing::write_zip(original, testing::minimal_workbook());
  auto before = testing::read_zip(original);
  auto package = Package::open(original);
  ASSERT_TRUE(package);
  // The result has two layers: the outer result fails when the bag part is broken, and the inner
  // optional is empty when the package names no bag, as in a fresh workbook.
  auto none = package->control_properties();
  ASSERT_TRUE(none) << last_error();
  EXPECT_FALSE(*none);

  package->set_control_properties(sample());
  auto saved = file("saved.xlsx");
  ASSERT_EQ(package->save(saved), com::S_OK) << last_error();
  auto after = testing::read_zip(saved);
  // Only the package relationships and the content types may change on save; every other entry
  // must keep its exact bytes.
  for (const auto& [name, bytes] : before) {
    if (name == "_rels/.rels" || name == "[Content_Types].xml") continue;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  EXPECT_EQ(after.at("qor/control-properties.json"), sample().to_text());
  // The bag is registered by exactly one relationship and one content-type override.
  EXPECT_EQ(count(after.at("_rels/.rels"), "Target=\"/qor/control-properties.json\""), 1u);
  EXPECT_EQ(count(after.at("[Content_Types].xml"), "PartName=\"/qor/control-properties.json\""), 1u);

  // Opening the file brings the bag back; saving a changed bag replaces the same part.
  auto reopened = Package::open(saved);
  ASSERT_TRUE(reopened);
  auto restored = reopened->control_properties();
  ASSERT_TRUE(restored && *restored) << last_error();
  EXPECT_EQ(**restored, sample());
  com::PropertyBag changed = sample();
  changed.write("DataCWritten", std::int32_t{2});
  // Saving the changed bag back to the same file must replace the part, not add a second
  // relationship or override.
  reopened->set_control_properties(changed);
  ASSERT_EQ(reopened->save(saved), com::S_OK) << last_error();
  after = testing::read_zip(saved);
  EXPECT_EQ(after.at("qor/control-properties.json"), changed.to_text());
  EXPECT_EQ(count(after.at("_rels/.rels"), "Target=\"/qor/control-properties.json\""), 1u);
  EXPECT_EQ(count(after.at("[Content_Types].xml"), "control-properties"), 1u);

  // The workbook model and openpyxl read the file as before; a new sheet keeps the bag.
  auto book = Workbook::open(saved);
  ASSERT_TRUE(book) << last_error();
  ASSERT_TRUE(book->add_worksheet("Run 1"));
  ASSERT_EQ(book->save(), com::S_OK);
  // The Python reader's dump exits with 0 only if the file still reads as a workbook after
  // Workbook has saved it with a new sheet.
  auto [status, output] = testing::run_reader("dump", saved);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(Package::open(saved)->control_properties().value(), changed);
}

TEST_F(control_properties_test, a_bag_part_that_is_missing_outside_or_no_bag_is_a_clear_error) {
  const std::string rels_head =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)";
  // Builds the minimal workbook with one extra bag relationship pointing at target, plus an
  // optional part; entries[1] is _rels/.rels in minimal_workbook's fixed order.
  auto with = [&](const std::string& target, const std::string& part, const std::string& bytes) {
    auto entries = testing::minimal_workbook();
    entries[1].bytes = rels_head +
                       R"(<Relationship Id="rId9" Type="urn:qor:office:relationships:control-properties" Target=")" +
                       target + R"("/></Relationships>)";
    if (!part.empty()) entries.push_back({part, bytes});
    return entries;
  };
  struct Case {
    std::vector<testing::ZipEntry> entries;
    const char* message;
  };
  // The three failures are a target that climbs out of the package root, a target that names no
  // part, and a part holding JSON that is not a bag.
  const Case cases[] = {
      {with("/../../etc/passwd", "", ""), "outside the package"},
      {with("qor/gone.json", "", ""), "the package has no part \"qor/gone.json\""},
      {with("qor/bag.json", "qor/bag.json", "{\"not\":\"a bag\"}"), "part \"qor/bag.json\" holds no property bag"},
  };
  for (const Case& c : cases) {
    auto path = file("bad.xlsx");
    testing::write_zip(path, c.entries);
    auto package = Package::open(path);
    ASSERT_TRUE(package);
    auto bag = package->control_properties();
    EXPECT_FALSE(bag) << c.message;
    std::string error = last_error();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }

  // Package relationships that cannot be patched stop the save before the file is touched.
  auto path = file("broken.xlsx");
  auto entries = testing::minimal_workbook();
  // A relationships file cut off after its opening tag still lets the package open, but it cannot
  // be patched when the bag is saved.
  entries[1].bytes = "<Relationships";
  testing::write_zip(path, entries);
  std::string bytes = testing::read_file(path);
  auto package = Package::open(path);
  ASSERT_TRUE(package);
  package->set_control_properties(sample());
  EXPECT_NE(package->save(path), com::S_OK);
  EXPECT_NE(last_error().find("_rels/.rels"), std::string::npos);
  // The file keeps its bytes, and the listing shows that the failed save left no other file
  // behind.
  EXPECT_EQ(testing::read_file(path), bytes);
  EXPECT_EQ(listing(), (std::vector<std::string>{"bad.xlsx", "broken.xlsx"}));
}

}  // namespace
}  // namespace office
