#include "item_choices.h"

#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/quoted_text.h"
#include "control/annotationtrees.h"
#include "late_call.h"
#include "launch/failure.h"
#include "usage_error.h"

namespace zdx {

namespace {

using control::AnnotationNode;

// A node by its positions: group, item in the group, option of the item.
using Position = std::vector<std::size_t>;

std::vector<AnnotationNode> read(com::ICollection* tree) { return checked(control::read_annotation_tree(tree)); }

// Where the node found in nodes stands, as positions from the top.
bool locate(const std::vector<AnnotationNode>& nodes, const AnnotationNode* wanted, Position& at) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    at.push_back(i);
    if (&nodes[i] == wanted || locate(nodes[i].children, wanted, at)) return true;
    at.pop_back();
  }
  return false;
}

// The automation object of the node at the positions, reached as any client reaches it:
// through the collections and their members' "annotations".
com::Ptr<com::IDispatch> object_at(com::ICollection* tree, std::span<const std::size_t> at) {
  com::Ptr<com::ICollection> collection(tree);
  com::Ptr<com::IDispatch> node;
  for (std::size_t step = 0; step < at.size(); ++step) {
    if (step > 0) {
      auto children = checked(checked(com::get_property(node.get(), "annotations")).to_unknown());
      collection = {};
      if (!children || com::failed(com::query_interface(children.get(), collection)))
        throw launch::Failure(com::DISP_E_TYPEMISMATCH, {"An item of the transfer's tree holds no collection."});
    }
    auto members = checked(control::collection_members(collection.get()));
    node = checked(members.at(at[step]).to_dispatch());
  }
  return node;
}

void set_enabled(com::ICollection* tree, std::span<const std::size_t> at, bool enabled) {
  auto node = object_at(tree, at);
  if (com::HRESULT hr = com::put_property(node.get(), "enabled", com::Variant(enabled)); com::failed(hr))
    throw launch::Failure::from_error_info(hr);
}

void apply(com::ICollection* tree, const ItemChoice& choice, std::string_view mode_name) {
  auto nodes = read(tree);
  const auto* found = control::find_annotation(nodes, choice.path);
  Position at;
  if (!found || !locate(nodes, found, at))
    throw UsageError(
        fmt::format("--{} {}: no such group, item or option in {} mode; zdx items --mode {} lists them",
                    choice.enabled ? "enable" : "disable", com::QuotedText(choice.path), mode_name, mode_name),
        "transfer");
  set_enabled(tree, at, choice.enabled);
  if (at.size() == 1) {  // a group: every item follows it; options keep their choice
    for (std::size_t i = 0; i < found->children.size(); ++i) set_enabled(tree, Position{at[0], i}, choice.enabled);
    return;
  }
  if (!choice.enabled) return;
  set_enabled(tree, std::span(at).first(1), true);
  if (at.size() == 3) {  // an option: the item, in this variant alone
    set_enabled(tree, std::span(at).first(2), true);
    const auto& item = nodes[at[0]].children[at[1]];
    for (std::size_t o = 0; o < item.children.size(); ++o)
      if (o != at[2]) set_enabled(tree, Position{at[0], at[1], o}, false);
  }
}

}  // namespace

void apply_item_choices(com::ICollection* tree, std::span<const ItemChoice> choices, std::string_view mode_name) {
  for (const auto& choice : choices) apply(tree, choice, mode_name);
  auto nodes = read(tree);
  for (std::size_t g = 0; g < nodes.size(); ++g) {
    const auto& items = nodes[g].children;
    bool any = false;
    for (const auto& item : items) any = any || item.enabled;
    if (nodes[g].enabled && !items.empty() && !any) set_enabled(tree, Position{g}, false);
  }
}

}  // namespace zdx
