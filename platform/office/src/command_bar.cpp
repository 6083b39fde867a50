#include "office/command_bar.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace office {

CommandBarControls::CommandBarControls(const std::vector<AddinButton>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    controls_.push_back(com::make<CommandBarControl>(static_cast<std::int32_t>(i + 1), buttons[i]));
}

CommandBarControl* CommandBarControls::at(std::int32_t position) const {
  if (position < 1 || position > count()) return nullptr;
  return controls_[static_cast<std::size_t>(position - 1)].get();
}

com::HRESULT CommandBarControls::get_Item(const com::Variant& index, ICommandBarControl** control) {
  if (!control) return com::E_POINTER;
  *control = nullptr;
  auto position = index.deref().to_i4();
  if (!position)
    return com::report_error(position.hr(), "a control of a command bar is addressed by its position, a number",
                             "office");
  CommandBarControl* found = at(*position);
  if (!found)
    return com::report_error(
        com::DISP_E_BADINDEX,
        fmt::format("the command bar has no control at position {}; it has {}", *position, count()), "office");
  found->AddRef();
  *control = found;
  return com::S_OK;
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
