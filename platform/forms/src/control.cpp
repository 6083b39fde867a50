/*
 * Controls of a form tree, each with a kind string. The kind decides, through a table matched
 * without regard to case, which of the caption, text and tooltip properties the control accepts
 * and whether it has a font. Every property read and write goes through has(), so a refused
 * property is neither stored nor read back. set() and set_value() raise the change or click
 * handler as a user edit would, and option buttons under one parent turn each other off. add() and
 * add_column() build the tree: each node owns its children by unique_ptr and points back to its
 * parent.
 */
#include "forms/control.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace forms {

namespace {

struct KindTraits {
  std::string_view kind;  // lower case
  bool caption, text, tooltip, font;
};

// Which kinds have which properties. Forms are found by their class name, everything not
// listed has them all.
constexpr KindTraits kKinds[] = {
    {"textbox", false, true, true, true},       {"combobox", false, true, true, true},
    {"listbox", false, true, true, true},       {"label", true, false, true, true},
    {"frame", true, false, true, true},         {"checkbox", true, false, true, true},
    {"optionbutton", true, false, true, true},  {"commandbutton", true, false, true, true},
    {"listview", false, false, true, true},     {"treeview", false, false, true, true},
    {"dtpicker", false, false, true, true},     {"columnheader", false, true, false, false},
    {"picturebox", false, false, true, true},   {"image", false, false, true, false},
};
constexpr KindTraits kForm{"form", true, false, false, true};
constexpr KindTraits kOther{"", true, true, true, true};

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

const KindTraits& traits_of(std::string_view kind) {
  auto k = lower(kind);
  for (const auto& t : kKinds)
    if (t.kind == k) return t;
  // Tried only after the table, so a listed kind wins. Any other kind containing "frm" or "form",
  // such as "frmDataTransfer", gets form traits: caption and font, but no text and no tooltip.
  if (k.find("frm") != std::string::npos || k.find("form") != std::string::npos) return kForm;
  return kOther;
}

// Static so that get() can return a reference to it for a property the kind lacks.
const std::string kNone;

}  // namespace

std::string_view property_name(Property p) {
  switch (p) {
    case Property::Caption: return "Caption";
    case Property::Text: return "Text";
    case Property::ToolTipText: return "ToolTipText";
  }
  return {};
}

Control::Control(std::string kind, std::string name)
    : kind_(std::move(kind)), name_(std::move(name)), has_font_(traits_of(kind_).font) {}

Control::~Control() = default;

bool Control::has(Property p) const {
  const auto& t = traits_of(kind_);
  switch (p) {
    case Property::Caption: return t.caption;
    case Property::Text: return t.text;
    case Property::ToolTipText: return t.tooltip;
  }
  return false;
}

const std::string& Control::get(Property p) const {
  if (!has(p)) return kNone;
  switch (p) {
    case Property::Caption: return caption_;
    case Property::Text: return text_;
    case Property::ToolTipText: return tooltip_;
  }
  return kNone;
}

bool Control::set(Property p, std::string value) {
  if (!has(p)) return false;
  switch (p) {
    case Property::Caption: caption_ = std::move(value); break;
    case Property::ToolTipText: tooltip_ = std::move(value); break;
    case Property::Text:
      // Writing the same text again raises nothing: setting "5" twice fires on_change once.
      if (text_ == value) break;
      text_ = std::move(value);
      fire(on_change);
      break;
  }
  return true;
}

void Control::set_value(com::Variant v) {
  auto kind = lower(kind_);
  value_ = std::move(v);
  // Turning an option on clears every other option button under the same parent by writing their
  // values directly, so they raise no events. The option set here raises on_click whether it went
  // on or off.
  if (kind == "optionbutton") {
    auto on = value_.to_bool();
    if (on.ok() && *on && parent_)
      for (auto& sibling : parent_->children_)
        if (sibling.get() != this && lower(sibling->kind_) == "optionbutton") sibling->value_ = com::Variant(false);
    fire(on_click);
  } else if (kind == "checkbox") {
    fire(on_click);
  } else {
    fire(on_change);
  }
}

void Control::click() {
  if (enabled) fire(on_click);
}

Control& Control::add(std::string kind, std::string name) {
  // The unique_ptr keeps the child at a fixed address, so the returned reference stays valid as
  // more children are added.
  auto& child = children_.emplace_back(std::make_unique<Control>(std::move(kind), std::move(name)));
  child->parent_ = this;
  return *child;
}

Control& Control::add_column(std::string text, std::string tag) {
  // Columns are kept in columns_, apart from children_. The text is assigned directly rather than
  // through set(), so no on_change fires.
  auto& column = columns_.emplace_back(std::make_unique<Control>("ColumnHeader", std::string()));
  column->parent_ = this;
  column->text_ = std::move(text);
  column->tag = std::move(tag);
  return *column;
}

}  // namespace forms
