/*
 * Tests reading add-in description files: the two add-in files installed with the platform must
 * give the expected host, control, command bar and buttons, every malformed text must be refused
 * with E_INVALIDARG and a message naming the file and what is wrong, and reading from disk must
 * refuse a FIFO, a missing file and an oversized one.
 */
#include "office/addin_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

class addin_file_test : public testing::ScratchFolder {};

struct Expected {
  ToolbarOperation operation;
  const char* caption;
  bool visible;
  bool enabled;
};

void expect_buttons(const AddinFile& file, const std::vector<Expected>& expected) {
  // Asserting the count first stops the loop before it indexes past either vector.
  ASSERT_EQ(file.buttons.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The trace number counts from 1, like the "button N" lines of the files.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(file.buttons[i].operation, expected[i].operation);
    EXPECT_EQ(file.buttons[i].caption, expected[i].caption);
    EXPECT_EQ(file.buttons[i].visible, expected[i].visible);
    EXPECT_EQ(file.buttons[i].enabled, expected[i].enabled);
  }
}

TEST_F(addin_file_test, the_shipped_add_ins_put_the_buttons_where_the_data_connections_address_them) {
  using enum ToolbarOperation;
  auto word = read_addin_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.DOT");
  ASSERT_TRUE(word) << last_error();
  EXPECT_EQ(word->host, HostKind::word_processor);
  EXPECT_EQ(word->control_progid, "OrmelinZDXLib.OrmelinZDX");
  EXPECT_EQ(word->command_bar, "Corvane Tessen ZDX");
  expect_buttons(*word, {{DoAbout, "About Corvane Tessen ZDX", true, true},
                         {DoConnect, "Connect to Tessen ZDX", true, true},
                         {DoConnect, "Connected", false, true},
                         {DoSetup, "Capture/Restore Settings", true, false},
                         {DoSaveScreenImage, "Get Screen Image", true, false},
                         {DoHelp, "Help", true, true}});

  auto sheet = read_addin_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.XLA");
  ASSERT_TRUE(sheet) << last_error();
  EXPECT_EQ(sheet->host, HostKind::spreadsheet);
  EXPECT_EQ(sheet->control_progid, "OrmelinZDXLib.OrmelinZDX");
  EXPECT_EQ(sheet->command_bar, "Corvane Tessen ZDX");
  expect_buttons(*sheet, {{DoAbout, "About Corvane Tessen ZDX", true, true},
                          {DoConnect, "Connect to Tessen ZDX", true, true},
                          {DoConnect, "Connected", false, true},
                          {DoSetup, "Capture/Restore Settings", true, false},
                          {DoDataTransfer, "Get Data", true, false},
                          {StopTransfer, "Stop Repeated Measurement", true, false},
                          {DoSaveScreenImage, "Get Screen Image", true, false},
                          {DoHelp, "Help", true, true}});
}

TEST_F(addin_file_test, refuses_files_that_are_no_add_in_with_the_line_at_fault) {
  const std::string head = "qor-office-addin 1\nhost = spreadsheet\ncontrol = A.B\ncommand-bar = Bar\n";
  struct Case {
    std::string text;
    const char* message;
  };
  // Each message is matched as a substring of the reported error, so short fragments such as "does
  // not start with" cover several first lines.
  const Case cases[] = {
      {"", "does not start with \"qor-office-addin 1\""},
      {"# only a comment\n", "does not start with"},
      {"qor-office-addin 2\n", "does not start with"},
      {"PK\x03\x04 binary", "holds a control character"},
      {head + "button 1 = DoAbout | About\nhost = spreadsheet\n", "line 6 gives \"host\" a second time"},
      {"qor-office-addin 1\nhost = slideshow\n", "line 2 names the host \"slideshow\""},
      {head + "colour = red\n", "line 5 has the unknown key \"colour\""},
      {head + "button 1 DoAbout\n", "line 5 has no \"=\""},
      {head + "control = C.D\n", "gives \"control\" a second time"},
      {head + "button 0 = DoAbout | About\n", "numbers a button \"0\""},
      {head + "button 33 = DoAbout | About\n", "numbers a button \"33\""},
      {head + "button x = DoAbout | About\n", "numbers a button \"x\""},
      {head + "button 1 = DoAbout | A\nbutton 1 = DoHelp | H\n", "gives button 1 a second time"},
      {head + "button 1 = DoAbout | A\nbutton 3 = DoHelp | H\n", "button 2 is missing"},
      {head + "button 1 = FormatDisk | A\n", "the unknown operation \"FormatDisk\""},
      {head + "button 1 = DoAbout | A | blinking\n", "the unknown state \"blinking\""},
      {head, "its command bar has no buttons"},
      {"qor-office-addin 1\nhost = spreadsheet\ncommand-bar = Bar\nbutton 1 = DoAbout | A\n", "it names no control"},
      {head + "button 1 = DoAbout | " + std::string(2000, 'x') + "\n", "line 5 is longer than 1024 bytes"},
      {head + std::string(kMaxAddinFileBytes, '#'), "larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_addin_file(c.text, "tb.xla");
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_EQ(parsed.hr(), com::E_INVALIDARG);
    std::string error = last_error();
    // Every refusal names the file it was given, here "tb.xla", so the message is checked for it
    // apart from the case's own text.
    EXPECT_NE(error.find("tb.xla is no valid add-in file"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(addin_file_test, reads_only_regular_files_of_bounded_size) {
  // A FIFO is a file name on disk that is not a regular file, so the reader must refuse it by its
  // type.
  ASSERT_EQ(::mkfifo(file("pipe.dot").c_str(), 0600), 0);
  EXPECT_FALSE(read_addin_file(file("pipe.dot")));
  EXPECT_NE(last_error().find("is not a regular file"), std::string::npos);
  EXPECT_FALSE(read_addin_file(file("missing.dot")));
  EXPECT_NE(last_error().find("cannot open the add-in file"), std::string::npos);
  // The file is ten times the limit so that it is refused by its size.
  testing::write_file(file("huge.dot"), std::string(10 * kMaxAddinFileBytes, '#'));
  EXPECT_FALSE(read_addin_file(file("huge.dot")));
  EXPECT_NE(last_error().find("larger than"), std::string::npos);
}

}  // namespace
}  // namespace office
