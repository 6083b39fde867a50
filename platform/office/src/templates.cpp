#include "office/templates.h"

#include <fmt/format.h>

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
  if (!item) return com::E_POINTER;
  *item = nullptr;
  auto all = items();
  const com::Variant& value = index.deref();
  Template* found = nullptr;
  if (const std::string* name = value.text_if()) {
    for (const auto& t : all)
      if (com::ascii::equals_nocase(t->name(), *name)) found = t.get();
    if (!found)
      return com::report_error(com::DISP_E_BADINDEX, fmt::format("there is no template \"{}\"", *name), "office");
  } else {
    auto position = value.to_i4();
    if (!position)
      return com::report_error(position.hr(), "a template is addressed by its position or its name", "office");
    if (*position < 1 || static_cast<std::size_t>(*position) > all.size())
      return com::report_error(com::DISP_E_BADINDEX,
                               fmt::format("there is no template {}; there are {}", *position, all.size()), "office");
    found = all[static_cast<std::size_t>(*position - 1)].get();
  }
  found->AddRef();
  *item = found;
  return com::S_OK;
}

com::HRESULT Templates::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(items().size());
  return com::S_OK;
}

}  // namespace office
