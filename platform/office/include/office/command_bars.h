// The command bars of an application: those of its installed add-ins, found by name as the
// data connections find "Corvane Tessen ZDX". A view of the add-in list: a bar comes and
// goes with its add-in, and keeps its buttons' state while it is installed.
#pragma once

#include <string_view>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addins.h"
#include "office/command_bar.h"

namespace office {

struct ICommandBars : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{94C5957B-DD5F-49F5-9C1B-D12DB8BEB5AB}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Item(const com::Variant& index, ICommandBar** bar) = 0;  // 7
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 8
};

inline constexpr auto kCommandBarsTable = com::dispatch_table<ICommandBars>(
    com::property<&ICommandBars::get_Item>("Item", com::DISPID_VALUE),
    com::property<&ICommandBars::get_Count>("Count", 1));

class CommandBars : public com::DispatchObject<kCommandBarsTable> {
 public:
  explicit CommandBars(com::Ptr<AddIns> addins) : addins_(std::move(addins)) {}

  // The bar of that name (compared without regard to case); null when none is installed.
  CommandBar* find(std::string_view name) const;

  // A name, or a 1-based position among the bars; DISP_E_BADINDEX when there is no such bar.
  com::HRESULT get_Item(const com::Variant& index, ICommandBar** bar) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  std::vector<CommandBar*> bars() const;

  com::Ptr<AddIns> addins_;
};

}  // namespace office
