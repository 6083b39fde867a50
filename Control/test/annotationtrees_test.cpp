/*
 * Tests the default annotation trees for each instrument mode and how they read back. Each tree is
 * flattened into kind-and-path strings and compared in order. The tests check option selection and
 * the extinction-ratio options, and check that flags changed through automation are seen by
 * read_annotation_tree. They also check the collection's rules for keys and member types.
 */
#include "control/annotationtrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/dispatch_client.h"

namespace {

using control::AnnotationNode;
using control::InstrumentMode;

// Every node in tree order as "kind path": G a group, I a plain item, R an item that is a
// root (with its options, if any), O an option.
void flatten(const std::vector<AnnotationNode>& nodes, const std::string& prefix, int depth,
             std::vector<std::string>& out) {
  for (const auto& n : nodes) {
    // Depth alone gives G and O; at depth 1 the root flag separates R from I.
    char kind = depth == 0 ? 'G' : depth == 2 ? 'O' : n.root ? 'R' : 'I';
    // The top-level "Extinction Ratio" holds options directly.
    if (depth == 1 && prefix == "Extinction Ratio/") kind = 'O';
    out.push_back(std::string(1, kind) + " " + prefix + n.name);
    // Every node of a default tree is expected to start enabled.
    EXPECT_TRUE(n.enabled) << prefix << n.name;
    flatten(n.children, prefix + n.name + "/", depth + 1, out);
  }
}

std::vector<AnnotationNode> read(InstrumentMode mode) {
  auto tree = control::default_annotation_tree(mode);
  auto nodes = control::read_annotation_tree(tree.get());
  EXPECT_TRUE(nodes.ok());
  // A failed read has already failed the test; returning an empty list lets the caller carry on.
  return nodes.ok() ? *nodes : std::vector<AnnotationNode>{};
}

std::vector<std::string> group(const std::string& name, const std::vector<std::string>& items) {
  std::vector<std::string> out{"G " + name};
  // The first two characters are the kind and a space, and the group name and a slash go after
  // them. For example, "I Mean" in Histogram Measures becomes "I Histogram Measures/Mean".
  for (const auto& i : items) out.push_back(i.substr(0, 2) + name + "/" + i.substr(2));
  return out;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const auto kGeneral = group("General Information",
                            {"I Mainframe", "I Right Module", "I Left Module", "I Instrument Mode", "I Date/Time"});
const auto kMarkers = group("Markers", {"I Marker 1", "I Marker 2", "I Delta Measures"});
const auto kHistogram = group("Histogram Measures", {"I Mean", "I Median", "I Hits", "I Standard Deviation",
                                                     "I Mean += 1SD", "I Mean += 2SD", "I Mean += 3SD", "I Peak",
                                                     "I P-P"});

struct TreeCase {
  InstrumentMode mode;
  std::vector<std::string> expected;
};

// The complete node list is compared, so any added, removed or reordered node in any mode's tree
// fails here.
TEST(annotationtrees_test, default_trees_hold_every_node_in_order) {
  const TreeCase cases[] = {
      {InstrumentMode::Oscilloscope,
       join({kGeneral,
             group("Trace Configuration", {"I Horizontal Scaling", "I Vertical Scaling"}),
             group("Time Measures", {"I Rise Time", "I Fall Time", "I Period", "I Jitter RMS", "I Jitter p-p",
                                     "I Frequency", "I Positive Pulse Width", "I Negative Pulse Width",
                                     "I Duty Cycle"}),
             group("Amplitude Measures",
                   {"I Overshoot", "R AveragePower", "O AveragePower/Watt", "O AveragePower/dBm", "I V amplitude",
                    "I V Peak to Peak", "R AC V RMS", "O AC V RMS/Entire Display", "O AC V RMS/Single Cycle",
                    "R DC V RMS", "O DC V RMS/Entire Display", "O DC V RMS/Single Cycle", "I V Top", "I V Base",
                    "I V Max", "I V Min"}),
             kMarkers, kHistogram})},
      {InstrumentMode::EyeMask,
       join({kGeneral,
             group("Trace Configuration", {"I Horizontal Scaling", "I Vertical Scaling"}),
             group("Extinction Ratio", {"O Ratio", "O Decib", "O %"}),
             group("Time Measures", {"I Jitter p-p", "I Jitter RMS", "I Rise Time", "I Fall Time", "R Eye Width",
                                     "O Eye Width/Time", "O Eye Width/Ratio", "R Bit Rate",
                                     "R Duty Cycle Distortion", "O Duty Cycle Distortion/Time",
                                     "O Duty Cycle Distortion/%"}),
             group("Amplitude Measures",
                   {"R AveragePower", "O AveragePower/Watt", "O AveragePower/dBm", "I Zero Level", "I One Level",
                    "I Eye Height", "I Eye Amplitude", "I Crossing Percentage", "I Signal-To-Noise"}),
             kMarkers, kHistogram,
             group("Mask Test", {"I Mask Name", "I Waveform Count", "I Failed Samples"})})},
      {InstrumentMode::Tdr,
       join({kGeneral,
             group("Trace Configuration", {"I Horizontal Scaling", "I Vertical Scaling", "I Response Rise Time"}),
             group("TDR Setup", {"I Left Module", "I Right Module"}),
             group("Time Measures", {"I Rise Time", "I Fall Time"}), kMarkers, kHistogram})},
  };
  for (const auto& c : cases) {
    std::vector<std::string> actual;
    flatten(read(c.mode), "", 0, actual);
    EXPECT_EQ(actual, c.expected) << "mode " << static_cast<int>(c.mode);
  }
}

// selected_option gives the last enabled option, or empty text for a root with no options such as
// Bit Rate. enabled_options lists every enabled option in order.
TEST(annotationtrees_test, eye_mode_defaults_use_the_last_option_and_every_extinction_ratio_row) {
  auto tree = read(InstrumentMode::EyeMask);
  EXPECT_EQ(control::selected_option(*control::find_annotation(tree, "Time Measures/Eye Width")), "Ratio");
  EXPECT_EQ(control::selected_option(*control::find_annotation(tree, "Time Measures/Duty Cycle Distortion")), "%");
  EXPECT_EQ(control::selected_option(*control::find_annotation(tree, "Amplitude Measures/AveragePower")), "dBm");
  EXPECT_EQ(control::selected_option(*control::find_annotation(tree, "Time Measures/Bit Rate")), "");
  EXPECT_EQ(control::enabled_options(*control::find_annotation(tree, "Extinction Ratio")),
            (std::vector<std::string>{"Ratio", "Decib", "%"}));
}

// Flags are changed in place through the automation members, as the get-data dialog does.
class changed_tree : public ::testing::Test {
 protected:
  com::Ptr<com::IDispatch> node(std::initializer_list<const char*> path) {
    com::Ptr<com::IDispatch> collection(tree), at;
    // Each name is looked up with Item in the current collection. The search moves into a node's
    // annotations when it has them, and the last node found is returned.
    for (const char* name : path) {
      at = com::get_property(collection.get(), "Item", {name}).value().to_dispatch().value();
      auto children = com::get_property(at.get(), "annotations");  // a leaf has none
      if (children.ok()) collection = children->to_dispatch().value();
    }
    return at;
  }
  void disable(std::initializer_list<const char*> path) {
    ASSERT_EQ(com::put_property(node(path).get(), "enabled", false), com::S_OK);
  }
  std::vector<AnnotationNode> read() { return control::read_annotation_tree(tree.get()).value(); }

  // Each test of this fixture gets a fresh oscilloscope tree.
  com::Ptr<com::Collection> tree = control::default_annotation_tree(InstrumentMode::Oscilloscope);
};

// With both AC options off, is_written still holds and selected_option gives empty text.
TEST_F(changed_tree, an_item_with_every_option_off_is_still_written_with_the_empty_variant) {
  disable({"Amplitude Measures", "AC V RMS", "Entire Display"});
  disable({"Amplitude Measures", "AC V RMS", "Single Cycle"});
  disable({"Amplitude Measures", "DC V RMS", "Single Cycle"});
  auto t = read();
  const auto& group = *control::find_annotation(t, "Amplitude Measures");
  const auto& ac = *control::find_annotation(t, "Amplitude Measures/AC V RMS");
  EXPECT_TRUE(control::is_written(group, ac));
  EXPECT_EQ(control::selected_option(ac), "");
  // With the last option off, the one before it is taken.
  EXPECT_EQ(control::selected_option(*control::find_annotation(t, "Amplitude Measures/DC V RMS")), "Entire Display");
}

// Disabling a group hides all its items from is_written, while disabling an item affects only that
// item.
TEST_F(changed_tree, a_disabled_group_writes_none_of_its_items) {
  disable({"time measures"});  // keys are matched without regard to case
  disable({"Markers", "Marker 2"});
  auto t = read();
  EXPECT_FALSE(control::is_written(*control::find_annotation(t, "Time Measures"),
                                   *control::find_annotation(t, "Time Measures/Rise Time")));
  EXPECT_TRUE(control::is_written(*control::find_annotation(t, "Markers"),
                                  *control::find_annotation(t, "Markers/Marker 1")));
  EXPECT_FALSE(control::is_written(*control::find_annotation(t, "Markers"),
                                   *control::find_annotation(t, "Markers/Marker 2")));
}

// Nodes are found by group and item path, so disabling TDR Setup's Right Module leaves the one in
// General Information enabled. Everything after the first slash is the item name, so "Date/Time"
// is found. A missing or partial path gives nullptr.
TEST(annotationtrees_test, equal_names_in_different_groups_are_separate_nodes) {
  auto tree = control::default_annotation_tree(InstrumentMode::Tdr);
  auto setup = com::get_property(tree.get(), "Item", {"TDR Setup"}).value().to_dispatch().value();
  auto items = com::get_property(setup.get(), "annotations").value().to_dispatch().value();
  auto right = com::get_property(items.get(), "Item", {"Right Module"}).value().to_dispatch().value();
  ASSERT_EQ(com::put_property(right.get(), "enabled", false), com::S_OK);

  auto t = control::read_annotation_tree(tree.get()).value();
  EXPECT_FALSE(control::find_annotation(t, "TDR Setup/Right Module")->enabled);
  EXPECT_TRUE(control::find_annotation(t, "General Information/Right Module")->enabled);
  EXPECT_TRUE(control::find_annotation(t, "Time Measures/Rise Time")->enabled);
  EXPECT_EQ(control::find_annotation(t, "General Information/Date/Time")->name, "Date/Time");
  EXPECT_EQ(control::find_annotation(t, "TDR Setup/Rise Time"), nullptr);
  EXPECT_EQ(control::find_annotation(t, "Trace"), nullptr);

  // A second group of the same name cannot join the tree.
  auto again = com::make<control::AnnotationRoot>();
  EXPECT_EQ(tree->add(com::Variant(com::Ptr<com::IDispatch>(again)), "TDR Setup"), com::E_INVALIDARG);
  // The refused add leaves the TDR tree with its six groups.
  EXPECT_EQ(tree->count(), 6);
}

TEST(annotationtrees_test, reading_a_tree_with_a_foreign_member_fails) {
  auto tree = control::default_annotation_tree(InstrumentMode::Tdr);
  // add accepts any Variant, but reading the tree then fails with a type mismatch on the member
  // that is not a node.
  ASSERT_EQ(tree->add(com::Variant("not a node"), "Odd"), com::S_OK);
  EXPECT_EQ(control::read_annotation_tree(tree.get()).hr(), com::DISP_E_TYPEMISMATCH);
}

}  // namespace
