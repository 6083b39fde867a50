// IPropertyBag: how a component saves and restores its properties by name.
#pragma once

#include <string_view>

#include "com/unknown.h"
#include "com/variant.h"

namespace com {

struct IPropertyBag : IUnknown {
  static constexpr Guid iid = Guid::literal("{55272A00-42CB-11CE-8135-00AA004BB851}");
  using base = IUnknown;

  // The value of name. A value that is not empty on entry asks for that type, and the
  // stored value is converted to it; E_INVALIDARG when there is no such property.
  virtual HRESULT Read(std::string_view name, Variant* value) = 0;
  virtual HRESULT Write(std::string_view name, const Variant& value) = 0;
};

}  // namespace com
