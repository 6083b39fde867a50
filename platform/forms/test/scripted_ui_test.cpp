/*
 * Checks ScriptedUi and TestUi. Queued answers and files come back in order while each dialog is
 * recorded. Clipboard, link and help calls succeed and are recorded. An unplanned dialog or an
 * unsuitable answer throws or fails the test. The file also checks how parse_filter pairs its
 * pieces.
 */
#include "forms/scripted_ui.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "forms/testing.h"

namespace {

using forms::Answer;
using forms::Buttons;
using forms::Icon;
using forms::Message;

TEST(scripted_ui_test, records_what_was_shown_and_returns_the_queued_answers) {
  forms::TestUi ui;
  ui.answer(Answer::No);
  ui.answer(Answer::OK);
  // Answers are taken in queue order: No for the first box, OK for the second.
  EXPECT_EQ(ui.message_box({"Overwrite the file?", "Save Picture", Buttons::YesNo, Icon::Question}), Answer::No);
  EXPECT_EQ(ui.message_box({"General Failure", "CQorResourcesAgent.ParseTagOfObject"}), Answer::OK);
  ASSERT_EQ(ui.messages().size(), 2u);
  const auto& first = ui.messages()[0];
  EXPECT_EQ(first.text, "Overwrite the file?");
  EXPECT_EQ(first.title, "Save Picture");
  EXPECT_EQ(first.buttons, Buttons::YesNo);
  EXPECT_EQ(first.icon, Icon::Question);

  ui.choose_file("/tmp/screen.bmp");
  // Queuing nullopt answers the next file dialog as cancelled.
  ui.choose_file(std::nullopt);
  forms::FileRequest save_as;
  save_as.save = true;
  save_as.title = "Save As";
  EXPECT_EQ(ui.file_dialog(save_as), "/tmp/screen.bmp");
  EXPECT_EQ(ui.file_dialog(forms::FileRequest()), std::nullopt);
  EXPECT_EQ(ui.file_requests()[0].title, "Save As");

  EXPECT_TRUE(ui.set_clipboard_text("1.5"));
  EXPECT_EQ(ui.clipboard_text(), "1.5");
  EXPECT_TRUE(ui.open_link("https://example.com"));
  EXPECT_TRUE(ui.show_help({"ZDXOver.hlp", 1010}));
  EXPECT_TRUE(ui.show_help({"ZDXOver.hlp", std::nullopt}));
  EXPECT_EQ(ui.help_requests(), (std::vector<forms::HelpRequest>{{"ZDXOver.hlp", 1010}, {"ZDXOver.hlp", {}}}));
}

TEST(scripted_ui_test, an_unanswered_dialog_throws_with_its_text_by_default) {
  forms::ScriptedUi ui;
  try {
    (void)ui.message_box({"Instrument is not connected", "Tessen ZDX", Buttons::OK, Icon::Critical});
    FAIL() << "no exception";
  } catch (const forms::UnexpectedDialog& e) {
    // The text is the box's describe() form: title, a colon, then text.
    EXPECT_STREQ(e.what(), "unexpected message box: Tessen ZDX: Instrument is not connected");
  }
  ui.answer(Answer::Yes);  // not a button of an OK box
  // An OK box offers only OK, so the queued Yes is refused.
  EXPECT_THROW((void)ui.message_box({"Done", ""}), forms::UnexpectedDialog);
}

TEST(scripted_ui_test, in_a_test_an_unexpected_dialog_or_an_unused_answer_fails_it) {
  EXPECT_NONFATAL_FAILURE(
      {
        forms::TestUi ui;
        EXPECT_EQ(ui.message_box({"Delete?", "", Buttons::YesNo, Icon::Question, 1}), Answer::No);
      },
      "unexpected message box: Delete?");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::TestUi ui;
        ui.answer(Answer::Retry);
      },
      "never asked: message box answer Retry");
}

TEST(scripted_ui_test, file_filters_split_into_pairs) {
  EXPECT_EQ(forms::parse_filter("Bitmap (*.bmp)|*.bmp|All files|*.*"),
            (std::vector<forms::FileFilter>{{"Bitmap (*.bmp)", "*.bmp"}, {"All files", "*.*"}}));
  // "Dangling" has no pattern after it, so it is dropped.
  EXPECT_EQ(forms::parse_filter("Bitmap|*.bmp|Dangling"), (std::vector<forms::FileFilter>{{"Bitmap", "*.bmp"}}));
  // An empty filter yields no pieces and so no pairs.
  EXPECT_TRUE(forms::parse_filter("").empty());
}

}  // namespace
