/*
 * Presents the command bars of the listed add-ins as one collection. It is rebuilt on each call
 * from the add-ins that have a bar at that moment, in list order, so an uninstalled add-in's bar
 * is gone at once.
 */
#include "office/command_bars.h"

#include <fmt/format.h>

#include "collection_item.h"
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
  return item_at(bar, bars(), index, "command bar", [](const CommandBar& b) { return b.name(); });
}

com::HRESULT CommandBars::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(bars().size());
  return com::S_OK;
}

}  // namespace office
