/*
 * Exercises Form on a small tree under TestUi. It covers the order of controls(), lookups by name,
 * and a modal round in which the scripted user edits and presses OK. It also covers unload vetoes
 * and the failures reported for a form left open or shown without a queued user.
 */
#include "forms/form.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "forms/testing.h"

namespace {

using forms::Form;
using forms::Property;

// A small dialog: a frame with two controls inside, and an OK button that unloads it.
class form_test : public ::testing::Test {
 protected:
  form_test() {
    auto& frame = form.add("Frame", "fraRepeat");
    frame.add("TextBox", "txtRuns");
    frame.add("CheckBox", "chkChart");
    auto& ok = form.add("CommandButton", "cmdOK");
    // Pressing OK unloads the form, which ends the modal run with it hidden and unloaded.
    ok.on_click = [this] { (void)form.unload(); };
    form.on_load = [this] { ++loads; };
  }
  Form form{"frmRepeat"};
  int loads = 0;
  forms::TestUi ui;
};

TEST_F(form_test, controls_are_every_control_at_any_depth_in_order) {
  std::vector<std::string> names;
  for (auto* c : form.controls()) names.push_back(c->name());
  // Preorder: the frame comes before its two children, and cmdOK is last.
  EXPECT_EQ(names, (std::vector<std::string>{"fraRepeat", "txtRuns", "chkChart", "cmdOK"}));
  EXPECT_EQ(form.at("chkChart").type_name(), "CheckBox");
  EXPECT_EQ(form.find("cmdCancel"), nullptr);
  EXPECT_THROW(form.at("cmdCancel"), std::out_of_range);
}

TEST_F(form_test, modal_show_returns_when_the_user_closes_the_form) {
  ui.drive([](Form& f) {
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.shown_modal());
    ASSERT_TRUE(f.at("txtRuns").set(Property::Text, "3"));
    f.at("cmdOK").click();
  });
  form.show_modal(ui);
  EXPECT_FALSE(form.loaded());
  EXPECT_EQ(form.at("txtRuns").text(), "3");
  // on_load ran once for the single show.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(ui.forms_shown(), (std::vector<std::string>{"frmRepeat"}));
}

TEST_F(form_test, query_unload_can_keep_the_form) {
  bool allow = false;
  forms::UnloadMode seen = forms::UnloadMode::Code;
  form.on_query_unload = [&](bool& cancel, forms::UnloadMode mode) {
    seen = mode;
    cancel = !allow;
  };
  form.load();
  // The handler vetoes, so unload returns false and the form stays loaded.
  EXPECT_FALSE(form.unload(forms::UnloadMode::ControlMenu));
  EXPECT_EQ(seen, forms::UnloadMode::ControlMenu);
  EXPECT_TRUE(form.loaded());
  allow = true;
  EXPECT_TRUE(form.unload());
  EXPECT_FALSE(form.loaded());
}

TEST_F(form_test, a_form_left_open_or_shown_unasked_fails_the_test) {
  EXPECT_NONFATAL_FAILURE(
      {
        forms::TestUi other;
        other.drive([](Form&) {});  // the user does nothing
        form.show_modal(other);
      },
      "form frmRepeat");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::TestUi other;
        form.show_modal(other);
      },
      "unexpected form frmRepeat");
}

}  // namespace
