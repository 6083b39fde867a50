/*
 * Builds an add-in's command bar and its collection of controls. The controls are made once from
 * the add-in's buttons and numbered from 1 in file order. The bar carries a name and a visible
 * flag.
 */
#include "office/command_bar.h"

#include <fmt/format.h>

#include "collection_item.h"
#include "com/errorinfo.h"

namespace office {

CommandBarControls::CommandBarControls(const std::vector<AddinButton>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    controls_.push_back(com::make<CommandBarControl>(static_cast<std::int32_t>(i + 1), buttons[i]));
}

CommandBarControl* CommandBarControls::at(std::int32_t position) const {
  // Positions outside 1 to count() give nullptr rather than an error code.
  if (position < 1 || position > count()) return nullptr;
  return controls_[static_cast<std::size_t>(position - 1)].get();
}

com::HRESULT CommandBarControls::get_Item(const com::Variant& index, ICommandBarControl** control) {
  // nullptr as name_of makes controls reachable by position only; a text index is not matched as a
  // name.
  return item_at(control, controls_, index, "button", nullptr);
}

com::HRESULT CommandBarControls::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = this->count();
  return com::S_OK;
}

com::HRESULT CommandBar::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = name_;
  return com::S_OK;
}

com::HRESULT CommandBar::get_Controls(ICommandBarControls** controls) {
  if (!controls) return com::E_POINTER;
  // The caller receives its own reference, while the bar keeps its own.
  controls_->AddRef();
  *controls = controls_.get();
  return com::S_OK;
}

com::HRESULT CommandBar::get_Visible(com::VariantBool* visible) {
  if (!visible) return com::E_POINTER;
  *visible = com::to_variant_bool(visible_);
  return com::S_OK;
}

com::HRESULT CommandBar::put_Visible(com::VariantBool visible) {
  visible_ = com::is_true(visible);
  return com::S_OK;
}

}  // namespace office
