/*
 * Lists the default tree of groups, items and options that a transfer can write in the mode named
 * by --mode, or osc when it is absent. The tree is built locally from
 * control::default_annotation_tree, and no server session is opened. Each group gives one text
 * line, each item an indented line with its options in braces, and the JSON nests groups, then
 * items, then options.
 */
#include "items_command.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "control/annotationtrees.h"
#include "launch/failure.h"
#include "option_table.h"

namespace zdx {

namespace {

using control::AnnotationNode;

// Renders as "[x] name" when enabled and "[ ] name" when not.
std::string mark(const AnnotationNode& n) { return fmt::format("[{}] {}", n.enabled ? 'x' : ' ', n.name); }

// "[x] AC V RMS {[x] Entire Display, [x] Single Cycle}"; an item without options has no braces.
std::string item_line(const AnnotationNode& item) {
  std::string line = mark(item);
  if (item.children.empty()) return line;
  std::vector<std::string> options;
  for (const auto& o : item.children) options.push_back(mark(o));
  // The doubled braces are fmt's escape for literal braces around the joined options.
  return fmt::format("{} {{{}}}", line, fmt::join(options, ", "));
}

// Children appear under children_key only when a key is given and the node is root or has
// children. Children are rendered with no key, so the nesting stops one level down: items carry
// "options", and options carry nothing further.
nlohmann::ordered_json node_json(const AnnotationNode& n, const char* children_key) {
  nlohmann::ordered_json j{{"name", n.name}, {"enabled", n.enabled}};
  if (children_key && (n.root || !n.children.empty())) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& c : n.children) list.push_back(node_json(c, nullptr));
    j[children_key] = std::move(list);
  }
  return j;
}

void run(const Settings& settings, Output& output) {
  std::string mode = settings.mode.value_or("osc");
  auto tree = control::default_annotation_tree(instrument_mode(mode));
  auto groups = control::read_annotation_tree(tree.get());
  // A failed read of the tree becomes a Failure built from its code.
  if (!groups) throw launch::Failure::from_error_info(groups.hr());
  std::vector<std::string> lines;
  auto json = nlohmann::ordered_json::array();
  for (const auto& g : *groups) {
    lines.push_back(mark(g));
    // Groups are built here rather than through node_json so that "items" is present even when a
    // group has none.
    nlohmann::ordered_json group{{"name", g.name}, {"enabled", g.enabled}};
    auto items = nlohmann::ordered_json::array();
    for (const auto& i : g.children) {
      lines.push_back("    " + item_line(i));
      items.push_back(node_json(i, "options"));
    }
    group["items"] = std::move(items);
    json.push_back(std::move(group));
  }
  output.detail("mode", mode);
  output.structured("groups", lines, std::move(json));
}

// --mode is the only non-global option this command names.
constexpr std::string_view kOptions[] = {"mode"};

}  // namespace

const Command& items_command() {
  static const Command command{
      "items",
      "",
      "list what a transfer can write in an instrument mode",
      "Prints the tree of groups, items and options (in braces) that a data transfer can\n"
      "write in the mode given by --mode (osc, the default, eye or tdr), with their check\n"
      "marks as a new transfer starts. Items are named by their path, such as\n"
      "\"Time Measures/Rise Time\" or \"Amplitude Measures/AC V RMS/Single Cycle\".",
      kOptions,
      0,
      0,
      run};
  return command;
}

}  // namespace zdx
