// The form and control model: what the dialogs of the office side are made of. A control
// has a kind (TextBox, ComboBox, ListView, Frame, Label, CheckBox, OptionButton,
// CommandButton, TreeView, DTPicker, ColumnHeader …), a name, a Tag and the properties
// its kind has; the system's code sets them and fires their events as a user would, and
// a host draws them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace forms {

// The text properties that the kinds have or lack.
enum class Property { Caption, Text, ToolTipText };
std::string_view property_name(Property p);

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  std::int32_t charset = 0;
  bool bold = false;
};

// A node of a tree view with check boxes.
struct TreeNode {
  std::string key;
  std::string text;
  bool checked = false;
  std::vector<TreeNode> children;
};

// The system colours by their automation numbers.
inline constexpr std::uint32_t kWindowText = 0x80000008;
inline constexpr std::uint32_t kButtonFace = 0x8000000F;

class Control {
 public:
  Control(std::string kind, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The kind of a control, the class name of a form.
  const std::string& type_name() const { return kind_; }
  const std::string& name() const { return name_; }
  Control* parent() const { return parent_; }

  std::string tag;
  bool enabled = true;
  bool visible = true;
  std::uint32_t fore_color = kWindowText;
  std::uint32_t back_color = kButtonFace;
  // List items of a combo box or list box, the current one by 0-based index (-1 none).
  std::vector<std::string> list;
  std::int32_t list_index = -1;
  // Tree nodes of a tree view.
  std::vector<TreeNode> nodes;

  bool has(Property p) const;
  // The property's text; empty for a property the kind lacks.
  const std::string& get(Property p) const;
  // False when the kind lacks the property. A changed Text fires the change event.
  [[nodiscard]] bool set(Property p, std::string value);
  const std::string& caption() const { return get(Property::Caption); }
  const std::string& text() const { return get(Property::Text); }

  // Null for a kind without a font (a column header).
  Font* font() { return has_font_ ? &font_ : nullptr; }

  // Value of a check box (0, 1, 2), an option button (a boolean), a date picker (a date).
  const com::Variant& value() const { return value_; }
  // Fires click for check boxes and option buttons, change for the others; setting an
  // option button clears the other option buttons of its container.
  void set_value(com::Variant v);

  // A press of a button, or a click on the control; nothing happens while it is disabled.
  void click();

  // Child controls (inside a frame or a form), in the order they were added.
  Control& add(std::string kind, std::string name);
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  // Column headers of a list view: controls of kind ColumnHeader with Tag and Text.
  Control& add_column(std::string text, std::string tag = {});
  const std::vector<std::unique_ptr<Control>>& columns() const { return columns_; }

  std::function<void()> on_click;
  std::function<void()> on_change;

 protected:
  void fire(const std::function<void()>& handler) {
    if (handler) handler();
  }

 private:
  std::string kind_;
  std::string name_;
  Control* parent_ = nullptr;
  std::string caption_, text_, tooltip_;
  Font font_;
  bool has_font_ = true;
  com::Variant value_;
  std::vector<std::unique_ptr<Control>> children_;
  std::vector<std::unique_ptr<Control>> columns_;
};

}  // namespace forms
