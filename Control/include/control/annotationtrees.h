// The item trees of the three instrument modes, as the data transfer starts with them,
// and the rules by which the transfer reads their flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/collection.h"
#include "com/result.h"
#include "com/unknown.h"
#include "control/annotation.h"

namespace control {

// The instrument mode as ":SYST:MODE?" names it: 0 oscilloscope, 1 eye, 2 TDR.
enum class InstrumentMode : std::int32_t { Oscilloscope = 0, EyeMask = 1, Tdr = 2 };

// A new tree of the mode with every node enabled.
com::Ptr<com::Collection> default_annotation_tree(InstrumentMode mode);

// One node of a tree as the readers see it.
struct AnnotationNode {
  std::string name;
  bool enabled = true;
  bool root = false;  // an AnnotationRoot: a group, or an item that may have options
  std::vector<AnnotationNode> children;
};

// The tree's nodes, read through the automation members; fails when a member is not an
// annotation node or a property cannot be read.
com::Result<std::vector<AnnotationNode>> read_annotation_tree(com::ICollection* tree);

// The members of a collection in order.
com::Result<std::vector<com::Variant>> collection_members(com::ICollection* collection);

// The variant an item with options is written with: the name of its last enabled option,
// or the empty name when none is enabled.
std::string selected_option(const AnnotationNode& item);
// Every enabled option, in order: how the "Extinction Ratio" group is read.
std::vector<std::string> enabled_options(const AnnotationNode& group);
// An item is written only when it and its group are enabled.
bool is_written(const AnnotationNode& group, const AnnotationNode& item);

// A node by its path of names ("Time Measures/Eye Width/Ratio"); a lookup stays within
// one group, so equal names in different groups never meet.
const AnnotationNode* find_annotation(const std::vector<AnnotationNode>& tree, std::string_view path);

}  // namespace control
