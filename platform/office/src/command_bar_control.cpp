/*
 * Gives a command-bar control its enabled, visible, tooltip, caption and index properties. Each of
 * the three setters goes through change, which marks the template that the control is kept in as
 * changed, but only when the value really differs.
 */
#include "office/command_bar_control.h"

namespace office {

template <class T>
void CommandBarControl::change(T& field, T value) {
  // Setting the same value leaves the template unmarked. Without a template, kept_in_ is null and
  // only the field changes.
  if (field == value) return;
  field = std::move(value);
  if (kept_in_) kept_in_->mark_changed();
}

com::HRESULT CommandBarControl::get_Enabled(com::VariantBool* enabled) {
  if (!enabled) return com::E_POINTER;
  *enabled = com::to_variant_bool(enabled_);
  return com::S_OK;
}

com::HRESULT CommandBarControl::put_Enabled(com::VariantBool enabled) {
  change(enabled_, com::is_true(enabled));
  return com::S_OK;
}

com::HRESULT CommandBarControl::get_Visible(com::VariantBool* visible) {
  if (!visible) return com::E_POINTER;
  *visible = com::to_variant_bool(visible_);
  return com::S_OK;
}

com::HRESULT CommandBarControl::put_Visible(com::VariantBool visible) {
  change(visible_, com::is_true(visible));
  return com::S_OK;
}

com::HRESULT CommandBarControl::get_TooltipText(std::string* text) {
  if (!text) return com::E_POINTER;
  *text = tooltip_;
  return com::S_OK;
}

com::HRESULT CommandBarControl::put_TooltipText(const std::string& text) {
  change(tooltip_, text);
  return com::S_OK;
}

com::HRESULT CommandBarControl::get_Caption(std::string* caption) {
  if (!caption) return com::E_POINTER;
  *caption = caption_;
  return com::S_OK;
}

com::HRESULT CommandBarControl::get_Index(std::int32_t* position) {
  if (!position) return com::E_POINTER;
  *position = position_;
  return com::S_OK;
}

}  // namespace office
