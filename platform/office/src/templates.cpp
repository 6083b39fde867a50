/*
 * Lists the templates the word processor offers: normal_ first, then each add-in that is a
 * template. The list is rebuilt on every call, so Item and Count reflect the add-ins' current
 * items.
 */
#include "office/templates.h"

#include <fmt/format.h>

#include "collection_item.h"
#include "com/ascii.h"
#include "com/errorinfo.h"

namespace office {

std::vector<com::Ptr<Template>> Templates::items() const {
  std::vector<com::Ptr<Template>> all{normal_};
  for (const auto& addin : addins_->items())
    if (addin->as_template()) all.push_back(addin->as_template());
  return all;
}

com::HRESULT Templates::get_Item(const com::Variant& index, ITemplate** item) {
  // item_at receives the fresh list and each template's name through the lambda.
  return item_at(item, items(), index, "template", [](const Template& t) { return t.name(); });
}

com::HRESULT Templates::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(items().size());
  return com::S_OK;
}

}  // namespace office
