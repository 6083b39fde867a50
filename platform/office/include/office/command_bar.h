// A command bar defined by an add-in file, and its Controls: the buttons by 1-based
// position, in the order the file numbers them.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addin_file.h"
#include "office/command_bar_control.h"

namespace office {

// Item is the interface's default member: the table below gives it DISPID_VALUE, so a script can
// write Controls(2) without naming Item.
struct ICommandBarControls : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{7C4D3047-B1E0-43AC-BA12-FC2B271D64B1}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Item(const com::Variant& index, ICommandBarControl** control) = 0;  // 7
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 8
};

struct ICommandBar : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{7610D9F3-C72F-449F-A4E3-8193F40EBD2E}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_Controls(ICommandBarControls** controls) = 0;  // 8
  virtual com::HRESULT get_Visible(com::VariantBool* visible) = 0;  // 9
  virtual com::HRESULT put_Visible(com::VariantBool visible) = 0;  // 10
};

// Item and Count are read-only. A position such as 2 passed to the default member reaches
// get_Item.
inline constexpr auto kCommandBarControlsTable = com::dispatch_table<ICommandBarControls>(
    com::property<&ICommandBarControls::get_Item>("Item", com::DISPID_VALUE),
    com::property<&ICommandBarControls::get_Count>("Count", 1));

// Only Visible has both a getter and a putter; Name and Controls can be read but not set.
inline constexpr auto kCommandBarTable = com::dispatch_table<ICommandBar>(
    com::property<&ICommandBar::get_Name>("Name", 1), com::property<&ICommandBar::get_Controls>("Controls", 2),
    com::property<&ICommandBar::get_Visible, &ICommandBar::put_Visible>("Visible", 3));

// Holds one control per button of the bar.
class CommandBarControls : public com::DispatchObject<kCommandBarControlsTable> {
 public:
  explicit CommandBarControls(const std::vector<AddinButton>& buttons);

  // The button at a 1-based position; null when there is none.
  CommandBarControl* at(std::int32_t position) const;
  // Narrows the vector's size to the 32-bit value that get_Count reports.
  std::int32_t count() const { return static_cast<std::int32_t>(controls_.size()); }

  // A position (a number); DISP_E_BADINDEX when no button has it.
  com::HRESULT get_Item(const com::Variant& index, ICommandBarControl** control) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  // These are counted references to the controls. at() and get_Item return these same objects, so
  // a state set through one lookup is what every later lookup sees.
  std::vector<com::Ptr<CommandBarControl>> controls_;
};

class CommandBar : public com::DispatchObject<kCommandBarTable> {
 public:
  // The controls are built once, here, from the buttons. The vector is not kept, so later changes
  // to a button's state live only in the control objects.
  CommandBar(std::string name, const std::vector<AddinButton>& buttons)
      : name_(std::move(name)), controls_(com::make<CommandBarControls>(buttons)) {}

  const std::string& name() const { return name_; }
  const com::Ptr<CommandBarControls>& controls() const { return controls_; }

  com::HRESULT get_Name(std::string* name) override;
  com::HRESULT get_Controls(ICommandBarControls** controls) override;
  com::HRESULT get_Visible(com::VariantBool* visible) override;
  com::HRESULT put_Visible(com::VariantBool visible) override;

 private:
  std::string name_;
  com::Ptr<CommandBarControls> controls_;
  // Starts true: a bar shows until put_Visible hides it.
  bool visible_ = true;
};

}  // namespace office
