// --enable and --disable on a tree of the transfer, as the dialog's check boxes change it.
#include "item_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/annotationtrees.h"
#include "usage_error.h"

namespace {

using control::InstrumentMode;

TEST(item_choices_test, choices_apply_in_order_as_the_dialog_records_them) {
  struct Case {
    std::vector<zdx::ItemChoice> choices;
    std::vector<std::pair<std::string, bool>> expected;  // path, enabled
  } cases[] = {
      {{}, {{"Markers", true}, {"Markers/Marker 1", true}, {"Amplitude Measures/AC V RMS/Entire Display", true}}},
      {{{"Markers", false}}, {{"Markers", false}, {"Markers/Marker 1", false}, {"Time Measures", true}}},
      // An item brings its group back; the group's other items stay off.
      {{{"Time Measures", false}, {"Time Measures/Rise Time", true}},
       {{"Time Measures", true}, {"Time Measures/Rise Time", true}, {"Time Measures/Fall Time", false}}},
      // A group without any item left is not written.
      {{{"Trace Configuration/Horizontal Scaling", false}, {"Trace Configuration/Vertical Scaling", false}},
       {{"Trace Configuration", false}}},
      // An option is its item's only variant.
      {{{"Amplitude Measures", false}, {"Amplitude Measures/AC V RMS/Single Cycle", true}},
       {{"Amplitude Measures", true},
        {"Amplitude Measures/AC V RMS", true},
        {"Amplitude Measures/AC V RMS/Single Cycle", true},
        {"Amplitude Measures/AC V RMS/Entire Display", false},
        {"Amplitude Measures/V Top", false}}},
      // A name may hold a slash; later choices win.
      {{{"General Information/Date/Time", false}, {"Markers/Marker 2", false}, {"Markers/Marker 2", true}},
       {{"General Information/Date/Time", false}, {"General Information/Mainframe", true}, {"Markers/Marker 2", true}}},
  };
  for (const auto& c : cases) {
    auto tree = control::default_annotation_tree(InstrumentMode::oscilloscope);
    zdx::apply_item_choices(tree.get(), c.choices, "osc");
    auto nodes = control::read_annotation_tree(tree.get()).value();
    for (const auto& [path, enabled] : c.expected) {
      const auto* node = control::find_annotation(nodes, path);
      ASSERT_NE(node, nullptr) << path;
      EXPECT_EQ(node->enabled, enabled) << path;
    }
  }
}

TEST(item_choices_test, a_path_of_another_mode_or_none_is_a_usage_error) {
  for (std::string path : {"Mask Test", "Time Measures/Eye Width", "Markers/Marker 3", "Markers/", "markers"}) {
    auto tree = control::default_annotation_tree(InstrumentMode::oscilloscope);
    try {
      zdx::apply_item_choices(tree.get(), std::vector<zdx::ItemChoice>{{path, true}}, "osc");
      ADD_FAILURE() << path;
    } catch (const zdx::UsageError& e) {
      EXPECT_EQ(e.command(), "transfer");
      EXPECT_NE(std::string(e.what()).find("no such group, item or option in osc mode"), std::string::npos);
    }
  }
}

}  // namespace
