// An IPropertyBag object over a PropertyBag: what a host hands a component to persist into.
//
// Written values keep their automation type: text, I2, I4, Bool, R8 and Date as they are;
// UI1 widens to I2 and R4 to R8 without loss. A nested bag reads as an object (Unknown)
// with its own IPropertyBag over a copy, and a PropertyBagObject written as a value is
// stored as a nested copy. Other values (empty, null, errors, arrays, other objects) are
// refused with DISP_E_BADVARTYPE.
#pragma once

#include "com/ipropertybag.h"
#include "com/property_bag.h"
#include "com/unknown.h"

namespace com {

class PropertyBagObject : public Object<IPropertyBag> {
 public:
  PropertyBagObject() = default;
  explicit PropertyBagObject(PropertyBag bag) : bag_(std::move(bag)) {}

  HRESULT Read(std::string_view name, Variant* value) override;
  HRESULT Write(std::string_view name, const Variant& value) override;

  PropertyBag& bag() { return bag_; }
  const PropertyBag& bag() const { return bag_; }

 private:
  PropertyBag bag_;
};

}  // namespace com
