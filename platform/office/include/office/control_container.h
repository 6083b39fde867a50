// What a workbook or document object offers the toolbar whose control it holds: the
// control's saved properties, which travel inside its file.
#pragma once

#include <optional>

#include "com/hresult.h"
#include "com/property_bag.h"
#include "com/unknown.h"

namespace office {

struct IControlContainer : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{73313F7F-EDED-4B1F-A26D-F37DD839E501}");
  using base = com::IUnknown;

  // The bag the file carried or that was stored since; empty for a file without one.
  virtual com::HRESULT GetControlProperties(std::optional<com::PropertyBag>* bag) = 0;
  // Kept with the document and written with its next save.
  virtual com::HRESULT SetControlProperties(const com::PropertyBag& bag) = 0;
};

}  // namespace office
