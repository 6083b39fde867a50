/*
 * Checks the per-kind property table through set() and font(), and checks that options, text and
 * enabled state raise events as a user's actions would.
 */
#include "forms/control.h"

#include <gtest/gtest.h>

namespace {

using forms::Control;
using forms::Property;

TEST(control_test, each_kind_has_its_own_properties) {
  struct Case {
    const char* kind;
    bool caption, text, tooltip, font;
  };
  const Case cases[] = {
      {"Label", true, false, true, true},         {"TextBox", false, true, true, true},
      {"ComboBox", false, true, true, true},      {"ListView", false, false, true, true},
      {"ColumnHeader", false, true, false, false}, {"frmDataTransfer", true, false, false, true},
      {"CommandButton", true, false, true, true},
  };
  for (const auto& c : cases) {
    Control control(c.kind, "x");
    EXPECT_EQ(control.set(Property::Caption, "c"), c.caption) << c.kind;
    EXPECT_EQ(control.set(Property::Text, "t"), c.text) << c.kind;
    EXPECT_EQ(control.set(Property::ToolTipText, "tip"), c.tooltip) << c.kind;
    EXPECT_EQ(control.font() != nullptr, c.font) << c.kind;
    // A refused caption is not stored, so it reads back empty.
    EXPECT_EQ(control.caption(), c.caption ? "c" : "") << c.kind;
  }
}

TEST(control_test, events_fire_as_a_user_would_cause_them) {
  Control frame("Frame", "fraWhen");
  auto& now = frame.add("OptionButton", "optNow");
  auto& later = frame.add("OptionButton", "optLater");
  auto& box = frame.add("TextBox", "txtCount");
  int clicks = 0, changes = 0;
  later.on_click = [&] { ++clicks; };
  box.on_change = [&] { ++changes; };

  now.set_value(true);
  // optNow turns off without a click of its own, so only optLater's handler counts.
  later.set_value(true);  // the other option of the frame goes off
  EXPECT_EQ(now.value(), com::Variant(false));
  EXPECT_EQ(clicks, 1);

  ASSERT_TRUE(box.set(Property::Text, "5"));
  ASSERT_TRUE(box.set(Property::Text, "5"));  // no change, no event
  EXPECT_EQ(changes, 1);

  later.enabled = false;
  // A disabled control ignores click().
  later.click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
