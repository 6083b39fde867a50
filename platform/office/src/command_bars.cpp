#include "office/command_bars.h"

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"

namespace office {

std::vector<CommandBar*> CommandBars::bars() const {
  std::vector<CommandBar*> found;
  for (const auto& addin : addins_->items())
    if (addin->command_bar()) found.push_back(addin->command_bar().get());
  return found;
}

CommandBar* CommandBars::find(std::string_view name) const {
  for (CommandBar* bar : bars())
    if (com::ascii::equals_nocase(bar->name(), name)) return bar;
  return nullptr;
}

com::HRESULT CommandBars::get_Item(const com::Variant& index, ICommandBar** bar) {
  if (!bar) return com::E_POINTER;
  *bar = nullptr;
  const com::Variant& value = index.deref();
  CommandBar* found = nullptr;
  if (const std::string* name = value.text_if()) {
    found = find(*name);
    if (!found)
      return com::report_error(com::E_INVALIDARG,
                               fmt::format("there is no command bar \"{}\": no installed add-in defines it", *name),
                               "office");
  } else {
    auto position = value.to_i4();
    if (!position)
      return com::report_error(position.hr(), "a command bar is addressed by its name or its position", "office");
    auto all = bars();
    if (*position < 1 || static_cast<std::size_t>(*position) > all.size())
      return com::report_error(com::DISP_E_BADINDEX,
                               fmt::format("there is no command bar {}; there are {}", *position, all.size()),
                               "office");
    found = all[static_cast<std::size_t>(*position - 1)];
  }
  found->AddRef();
  *bar = found;
  return com::S_OK;
}

com::HRESULT CommandBars::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(bars().size());
  return com::S_OK;
}

}  // namespace office
