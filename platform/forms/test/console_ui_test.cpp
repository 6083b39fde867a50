/*
 * Drives ConsoleUi over in-memory streams. Without a terminal, each question takes its default
 * button. At a terminal, typed lines are read as answers, with empty input or end of input giving
 * the default. A modal form is closed as its close box would close it.
 */
#include "forms/console_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "forms/form.h"

namespace {

using forms::Answer;
using forms::Buttons;

// Streams in memory: what the user types, and what the console writes.
class console_ui_test : public ::testing::Test {
 protected:
  void type(const std::string& text) {
    typed = text;
    in = fmemopen(typed.data(), typed.size(), "r");
  }
  std::string written() {
    // open_memstream updates out_buf and out_size only on flush or close.
    std::fflush(err);
    return std::string(out_buf, out_size);
  }
  void TearDown() override {
    if (in) std::fclose(in);
    std::fclose(err);
    std::free(out_buf);
  }
  std::string typed;
  std::FILE* in = nullptr;
  char* out_buf = nullptr;
  std::size_t out_size = 0;
  std::FILE* err = open_memstream(&out_buf, &out_size);
};

TEST_F(console_ui_test, without_a_terminal_questions_take_their_default_button) {
  type("n\n");
  forms::ConsoleUi ui(in, err, false);
  EXPECT_EQ(ui.message_box({"Overwrite?", "Save", Buttons::YesNo, forms::Icon::Question, 1}), Answer::No);
  EXPECT_EQ(ui.message_box({"Overwrite?", "Save", Buttons::YesNoCancel}), Answer::Yes);
  // Each question is still written out, in the "title: text" form.
  EXPECT_EQ(written(), "Save: Overwrite?\nSave: Overwrite?\n");
  forms::FileRequest save;
  save.save = true;
  EXPECT_EQ(ui.file_dialog(save), std::nullopt);
  save.file_name = "shot.bmp";
  EXPECT_EQ(ui.file_dialog(save), "shot.bmp");
  EXPECT_FALSE(ui.set_clipboard_text("x"));
}

TEST_F(console_ui_test, at_a_terminal_the_typed_answer_counts) {
  // The lines are an answer that is not a button, a valid one and an empty one; the third box then
  // meets end of input.
  type("maybe\nno\n\n");
  forms::ConsoleUi ui(in, err, true);
  EXPECT_EQ(ui.message_box({"Overwrite?", "", Buttons::YesNo}), Answer::No);  // "maybe" is no answer
  EXPECT_EQ(ui.message_box({"Again?", "", Buttons::RetryCancel}), Answer::Retry);  // empty: the default
  EXPECT_EQ(ui.message_box({"End of input", "", Buttons::OKCancel, forms::Icon::None, 1}), Answer::Cancel);
}

TEST_F(console_ui_test, a_modal_form_is_closed_as_by_its_close_box) {
  type("");
  forms::ConsoleUi ui(in, err, false);
  forms::Form form("frmAbout");
  forms::UnloadMode mode = forms::UnloadMode::Code;
  form.on_query_unload = [&](bool&, forms::UnloadMode m) { mode = m; };
  form.show_modal(ui);
  EXPECT_FALSE(form.loaded());
  // The console unloads the form with the control-menu mode, as its close box would.
  EXPECT_EQ(mode, forms::UnloadMode::ControlMenu);
}

}  // namespace
