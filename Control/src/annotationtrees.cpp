/*
 * Builds the default annotation trees for the three instrument modes and reads any such tree back
 * into plain AnnotationNode values. default_annotation_tree turns lists of GroupSpec values into a
 * collection of named roots, one per group, each holding plain annotations or roots whose own
 * children are options. read_annotation_tree walks a collection through the IAnnotation and
 * IAnnotationRoot interfaces and refuses anything deeper than group, item and option. The
 * remaining helpers query the tree read back: find_annotation looks a node up by a slash-joined
 * path of names, while selected_option, enabled_options and is_written read the enabled flags.
 */
#include "control/annotationtrees.h"

#include <cassert>
#include <initializer_list>
#include <utility>

namespace control {

namespace {

// One item of a group: a plain item, or a root with its options (a root may have none).
struct ItemSpec {
  // The text given to put_name and also the key the node is added under in its parent collection.
  std::string_view name;
  // True makes the item an AnnotationRoot with a children collection even when it has no options;
  // false makes it a leaf Annotation, and options is then not read.
  bool root = false;
  std::vector<std::string_view> options = {};
};
// A named group of items; each group becomes an AnnotationRoot directly under the tree.
struct GroupSpec {
  std::string_view name;
  std::vector<ItemSpec> items;
};

// The only way a spec becomes a root: brace-initialised items such as {"Mean"} keep root false. An
// empty list, as for Bit Rate, still gives a root, whose children collection stays empty.
ItemSpec with_options(std::string_view name, std::vector<std::string_view> options) {
  return ItemSpec{name, true, std::move(options)};
}

// Groups shared by several modes; each mode's list copies them, and every call of
// default_annotation_tree builds new objects from the copies.
const GroupSpec kGeneralInformation{
    "General Information", {{"Mainframe"}, {"Right Module"}, {"Left Module"}, {"Instrument Mode"}, {"Date/Time"}}};
const GroupSpec kTraceConfiguration{"Trace Configuration", {{"Horizontal Scaling"}, {"Vertical Scaling"}}};
const GroupSpec kMarkers{"Markers", {{"Marker 1"}, {"Marker 2"}, {"Delta Measures"}}};
const GroupSpec kHistogramMeasures{"Histogram Measures",
                                   {{"Mean"},
                                    {"Median"},
                                    {"Hits"},
                                    {"Standard Deviation"},
                                    {"Mean += 1SD"},
                                    {"Mean += 2SD"},
                                    {"Mean += 3SD"},
                                    {"Peak"},
                                    {"P-P"}}};

// The order here is the order of the Add calls in default_annotation_tree.
std::vector<GroupSpec> oscilloscope_groups() {
  return {kGeneralInformation,
          kTraceConfiguration,
          {"Time Measures",
           {{"Rise Time"},
            {"Fall Time"},
            {"Period"},
            {"Jitter RMS"},
            {"Jitter p-p"},
            {"Frequency"},
            {"Positive Pulse Width"},
            {"Negative Pulse Width"},
            {"Duty Cycle"}}},
          {"Amplitude Measures",
           {{"Overshoot"},
            with_options("AveragePower", {"Watt", "dBm"}),
            {"V amplitude"},
            {"V Peak to Peak"},
            with_options("AC V RMS", {"Entire Display", "Single Cycle"}),
            with_options("DC V RMS", {"Entire Display", "Single Cycle"}),
            {"V Top"},
            {"V Base"},
            {"V Max"},
            {"V Min"}}},
          kMarkers,
          kHistogramMeasures};
}

std::vector<GroupSpec> eye_mask_groups() {
  return {kGeneralInformation,
          kTraceConfiguration,
          {"Extinction Ratio", {{"Ratio"}, {"Decib"}, {"%"}}},
          {"Time Measures",
           {{"Jitter p-p"},
            {"Jitter RMS"},
            {"Rise Time"},
            {"Fall Time"},
            with_options("Eye Width", {"Time", "Ratio"}),
            with_options("Bit Rate", {}),
            with_options("Duty Cycle Distortion", {"Time", "%"})}},
          {"Amplitude Measures",
           {with_options("AveragePower", {"Watt", "dBm"}),
            {"Zero Level"},
            {"One Level"},
            {"Eye Height"},
            {"Eye Amplitude"},
            {"Crossing Percentage"},
            {"Signal-To-Noise"}}},
          kMarkers,
          kHistogramMeasures,
          {"Mask Test", {{"Mask Name"}, {"Waveform Count"}, {"Failed Samples"}}}};
}

// TDR lists its own Trace Configuration, with a third item, instead of kTraceConfiguration.
std::vector<GroupSpec> tdr_groups() {
  return {kGeneralInformation,
          {"Trace Configuration", {{"Horizontal Scaling"}, {"Vertical Scaling"}, {"Response Rise Time"}}},
          {"TDR Setup", {{"Left Module"}, {"Right Module"}}},
          {"Time Measures", {{"Rise Time"}, {"Fall Time"}}},
          kMarkers,
          kHistogramMeasures};
}

// The default trees hold no duplicate names, so an Add can only fail for want of memory:
// that is a programming error here, not a state to carry on from.
void add_named(com::Collection& to, com::Ptr<com::IDispatch> node, std::string_view name) {
  // The node is keyed by the same text that named gives it as its name.
  [[maybe_unused]] com::HRESULT hr = to.add(com::Variant(std::move(node)), std::string(name));
  assert(com::succeeded(hr));
}

template <class Node>
com::Ptr<Node> named(std::string_view name) {
  // Each call makes a new node; only its name is set here, and enabled keeps whatever value the
  // node starts with.
  auto node = com::make<Node>();
  [[maybe_unused]] com::HRESULT hr = node->put_name(com::Variant(name));
  assert(com::succeeded(hr));
  return node;
}

// Valid only for roots made by named<AnnotationRoot>, because the static_cast assumes the concrete
// collection type without checking it.
com::Collection& children_of(const AnnotationRoot& root) {
  // Fresh roots always hold the runtime's own collection.
  return static_cast<com::Collection&>(*root.annotations());
}

}  // namespace

// Builds three levels: a root per group under the new tree, then under each group either a leaf
// Annotation or a root whose leaves are its options.
com::Ptr<com::Collection> default_annotation_tree(InstrumentMode mode) {
  // Any mode other than Oscilloscope and EyeMask gets the TDR groups.
  auto groups = mode == InstrumentMode::Oscilloscope ? oscilloscope_groups()
                : mode == InstrumentMode::EyeMask    ? eye_mask_groups()
                                                     : tdr_groups();
  auto tree = com::make<com::Collection>();
  for (const auto& g : groups) {
    auto group = named<AnnotationRoot>(g.name);
    add_named(*tree, com::Ptr<com::IDispatch>(group), g.name);
    for (const auto& i : g.items) {
      // Leaves go straight into the group; the continue leaves the code below to items marked
      // root.
      if (!i.root) {
        add_named(children_of(*group), com::Ptr<com::IDispatch>(named<Annotation>(i.name)), i.name);
        continue;
      }
      auto item = named<AnnotationRoot>(i.name);
      add_named(children_of(*group), com::Ptr<com::IDispatch>(item), i.name);
      // Options hang under the item's root, forming the third level; a root with no options keeps
      // an empty collection.
      for (auto option : i.options)
        add_named(children_of(*item), com::Ptr<com::IDispatch>(named<Annotation>(option)), option);
    }
  }
  return tree;
}

// Returns the members in index order 1 to count, since indices start at 1. A null collection gives
// an empty list rather than a failure, as does a count of zero or less. The first failing
// get_Count or get_Item aborts the whole read with its HRESULT.
com::Result<std::vector<com::Variant>> collection_members(com::ICollection* collection) {
  using R = com::Result<std::vector<com::Variant>>;
  std::vector<com::Variant> members;
  if (!collection) return members;
  std::int32_t count = 0;
  if (com::HRESULT hr = collection->get_Count(&count); com::failed(hr)) return R::fail(hr);
  for (std::int32_t i = 1; i <= count; ++i) {
    com::Variant member;
    if (com::HRESULT hr = collection->get_Item(com::Variant(i), &member); com::failed(hr)) return R::fail(hr);
    members.push_back(std::move(member));
  }
  return members;
}

namespace {

using NodeResult = com::Result<AnnotationNode>;

// Reads name and enabled through whichever node interface the object has.
template <class I>
com::HRESULT read_state(I* node, AnnotationNode& out) {
  // Both properties are fetched before either is converted, and a failed name conversion is
  // reported ahead of a failed flag. out is written only when all four steps succeed.
  com::Variant name, enabled;
  if (com::HRESULT hr = node->get_name(&name); com::failed(hr)) return hr;
  if (com::HRESULT hr = node->get_enabled(&enabled); com::failed(hr)) return hr;
  auto text = name.to_text();
  auto flag = enabled.to_bool();
  if (!text) return text.hr();
  if (!flag) return flag.hr();
  out.name = std::move(*text);
  out.enabled = *flag;
  return com::S_OK;
}

// depth is 1 for a group, 2 for an item and 3 for an option. A member holding no object fails with
// the conversion's own error, or with DISP_E_TYPEMISMATCH when it converted to null.
NodeResult read_node(const com::Variant& member, int depth) {
  auto object = member.to_unknown();
  if (!object || !*object) return NodeResult::fail(object ? com::DISP_E_TYPEMISMATCH : object.hr());
  AnnotationNode node;
  // Leaves are tried first, so an object that answers both interfaces is read as a leaf with no
  // children.
  if (auto leaf = object->query<IAnnotation>()) {
    if (com::HRESULT hr = read_state(leaf.get(), node); com::failed(hr)) return NodeResult::fail(hr);
    return node;
  }
  // Example: a group root at 1, an item root at 2 and an option leaf at 3 all pass, but a root
  // found at depth 3 fails the check below, so recursion never goes past 3.
  auto root = object->query<IAnnotationRoot>();
  // A tree is three levels deep; deeper nesting (or a collection holding itself) is refused.
  if (!root || depth > 2) return NodeResult::fail(com::DISP_E_TYPEMISMATCH);
  if (com::HRESULT hr = read_state(root.get(), node); com::failed(hr)) return NodeResult::fail(hr);
  node.root = true;
  com::Variant annotations;
  if (com::HRESULT hr = root->get_annotations(&annotations); com::failed(hr)) return NodeResult::fail(hr);
  // An empty annotations property means a root with no children, whereas a value that is no
  // collection fails.
  if (annotations.is_empty()) return node;
  auto children = annotations.to_unknown();
  com::Ptr<com::ICollection> collection;
  if (!children || com::failed(com::query_interface(children->get(), collection)))
    return NodeResult::fail(com::DISP_E_TYPEMISMATCH);
  auto members = collection_members(collection.get());
  if (!members) return NodeResult::fail(members.hr());
  // The first failing child fails the whole node, so a partly read tree is never returned.
  for (const auto& m : *members) {
    auto child = read_node(m, depth + 1);
    if (!child) return child;
    node.children.push_back(std::move(*child));
  }
  return node;
}

}  // namespace

// Groups are read at depth 1; a null tree gives an empty list because collection_members treats it
// so.
com::Result<std::vector<AnnotationNode>> read_annotation_tree(com::ICollection* tree) {
  using R = com::Result<std::vector<AnnotationNode>>;
  auto members = collection_members(tree);
  if (!members) return R::fail(members.hr());
  std::vector<AnnotationNode> groups;
  for (const auto& m : *members) {
    auto group = read_node(m, 1);
    if (!group) return R::fail(group.hr());
    groups.push_back(std::move(*group));
  }
  return groups;
}

// When several options are enabled the last one in order wins; when none is, the result is the
// empty string.
std::string selected_option(const AnnotationNode& item) {
  std::string chosen;
  for (const auto& option : item.children)
    if (option.enabled) chosen = option.name;
  return chosen;
}

// Names of all enabled children, in tree order; the children of any node passed in are read,
// whatever its level.
std::vector<std::string> enabled_options(const AnnotationNode& group) {
  std::vector<std::string> names;
  for (const auto& option : group.children)
    if (option.enabled) names.push_back(option.name);
  return names;
}

// An item in a disabled group is never written, whatever its own flag says.
bool is_written(const AnnotationNode& group, const AnnotationNode& item) { return group.enabled && item.enabled; }

const AnnotationNode* find_annotation(const std::vector<AnnotationNode>& tree, std::string_view path) {
  // Names may hold a slash themselves ("Date/Time"), so a name is matched as a prefix of
  // the path rather than split out of it.
  for (const auto& node : tree) {
    // A name that is only a prefix of a longer sibling also passes here, as "Mean" does against
    // "Mean += 1SD"; the '/' check below rejects it, and the loop goes on to the sibling that
    // matches whole.
    if (!path.starts_with(node.name)) continue;
    auto rest = path.substr(node.name.size());
    // The path is used up, so this node is the target, whether root or leaf.
    if (rest.empty()) return &node;
    if (rest.front() != '/') continue;
    // Example: "General Information/Date/Time" matches the group and leaves "Date/Time", which the
    // child of that whole name matches with nothing left. A failed descent does not end the
    // search, because later siblings are still tried.
    if (const auto* found = find_annotation(node.children, rest.substr(1))) return found;
  }
  return nullptr;
}

}  // namespace control
