// One button of a command bar, addressed by its 1-based position: what the toolbar shows
// and the data connections switch (Enabled, Visible, TooltipText).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/variant.h"
#include "office/addin_file.h"
#include "office/template.h"

namespace office {

// Enabled, Visible and TooltipText can be read and set; Caption and Index can only be read.
struct ICommandBarControl : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3AAE8C7E-241C-42EE-9E29-7B6CFFE19A82}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Enabled(com::VariantBool* enabled) = 0;  // 7
  virtual com::HRESULT put_Enabled(com::VariantBool enabled) = 0;  // 8
  virtual com::HRESULT get_Visible(com::VariantBool* visible) = 0;  // 9
  virtual com::HRESULT put_Visible(com::VariantBool visible) = 0;  // 10
  virtual com::HRESULT get_TooltipText(std::string* text) = 0;  // 11
  virtual com::HRESULT put_TooltipText(const std::string& text) = 0;  // 12
  virtual com::HRESULT get_Caption(std::string* caption) = 0;  // 13
  virtual com::HRESULT get_Index(std::int32_t* position) = 0;  // 14
};

// The dispatch ids run 1 to 5 in the order the interface declares the properties; the three
// settable ones pair a getter with a putter.
inline constexpr auto kCommandBarControlTable = com::dispatch_table<ICommandBarControl>(
    com::property<&ICommandBarControl::get_Enabled, &ICommandBarControl::put_Enabled>("Enabled", 1),
    com::property<&ICommandBarControl::get_Visible, &ICommandBarControl::put_Visible>("Visible", 2),
    com::property<&ICommandBarControl::get_TooltipText, &ICommandBarControl::put_TooltipText>("TooltipText", 3),
    com::property<&ICommandBarControl::get_Caption>("Caption", 4),
    com::property<&ICommandBarControl::get_Index>("Index", 5));

class CommandBarControl : public com::DispatchObject<kCommandBarControlTable> {
 public:
  // The tooltip starts as the caption, so a button whose tooltip was never set shows its caption.
  // The position comes from the caller, not from the button.
  CommandBarControl(std::int32_t position, const AddinButton& button)
      : position_(position),
        operation_(button.operation),
        caption_(button.caption),
        tooltip_(button.caption),
        enabled_(button.enabled),
        visible_(button.visible) {}

  std::int32_t position() const { return position_; }
  // Taken from the button when the control is built; the dispatch interface has no way to change
  // it.
  ToolbarOperation operation() const { return operation_; }
  bool enabled() const { return enabled_; }
  bool visible() const { return visible_; }
  const std::string& tooltip() const { return tooltip_; }
  // The template the bar is kept in: a change of the button's state is a change of it,
  // which the host would ask to save.
  void keep_changes_in(com::Ptr<Template> kept_in) { kept_in_ = std::move(kept_in); }

  com::HRESULT get_Enabled(com::VariantBool* enabled) override;
  com::HRESULT put_Enabled(com::VariantBool enabled) override;
  com::HRESULT get_Visible(com::VariantBool* visible) override;
  com::HRESULT put_Visible(com::VariantBool visible) override;
  com::HRESULT get_TooltipText(std::string* text) override;
  com::HRESULT put_TooltipText(const std::string& text) override;
  com::HRESULT get_Caption(std::string* caption) override;
  com::HRESULT get_Index(std::int32_t* position) override;

 private:
  // Fixed when the control is built; get_Index reports this same 1-based position.
  std::int32_t position_;
  ToolbarOperation operation_;
  std::string caption_;
  std::string tooltip_;
  bool enabled_;
  bool visible_;
  // Null until keep_changes_in is called.
  com::Ptr<Template> kept_in_;

  // One helper serves every settable field: bool for Enabled and Visible, std::string for
  // TooltipText. It takes the field by reference and the new value by value.
  template <class T>
  void change(T& field, T value);
};

}  // namespace office
