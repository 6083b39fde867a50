/*
 * Converts between automation variants and the values a PropertyBag stores, for a
 * PropertyBagObject's Read and Write. Write stores a value through to_value, which widens a byte
 * to int16 and a float to double. A nested bag is accepted only when it belongs to another
 * PropertyBagObject. Read wraps a stored nested bag in a new PropertyBagObject. It then coerces
 * the result to the caller's variant type unless that variant is empty.
 */
#include "com/property_bag_object.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace com {

namespace {

Result<PropertyBag::Value> nested_bag(const Variant& v) {
  auto unknown = v.to_unknown();
  if (unknown && *unknown) {
    auto bag = unknown->query<IPropertyBag>();
    // Only a PropertyBagObject's own bag can be stored; any other IPropertyBag falls through to
    // DISP_E_BADVARTYPE.
    if (auto* ours = dynamic_cast<PropertyBagObject*>(bag.get()))
      return PropertyBag::Value(detail::Boxed<PropertyBag>(ours->bag()));
  }
  return Result<PropertyBag::Value>::fail(DISP_E_BADVARTYPE);
}

// The stored form of an automation value; types a bag cannot hold fail.
Result<PropertyBag::Value> to_value(const Variant& v) {
  if (auto* t = v.text_if()) return PropertyBag::Value(*t);
  if (auto* x = v.get_if<std::int16_t>()) return PropertyBag::Value(*x);
  if (auto* x = v.get_if<std::int32_t>()) return PropertyBag::Value(*x);
  if (auto* x = v.get_if<bool>()) return PropertyBag::Value(*x);
  if (auto* x = v.get_if<double>()) return PropertyBag::Value(*x);
  if (auto* x = v.get_if<Date>()) return PropertyBag::Value(*x);
  if (auto* x = v.get_if<std::uint8_t>()) return PropertyBag::Value(std::int16_t{*x});
  if (auto* x = v.get_if<float>()) return PropertyBag::Value(double{*x});
  return nested_bag(v);
}

}  // namespace

HRESULT PropertyBagObject::Read(std::string_view name, Variant* value) {
  if (!value) return E_POINTER;
  const PropertyBag::Value* stored = bag_.find(name);
  if (!stored) return report_error(E_INVALIDARG, fmt::format("There is no property '{}'.", name));
  Variant& target = value->deref();
  Variant found;
  if (auto* nested = std::get_if<detail::Boxed<PropertyBag>>(stored))
    found = Variant(Ptr<IUnknown>(static_cast<IPropertyBag*>(make<PropertyBagObject>(nested->get()).get())));
  else
    found = to_variant(*stored);
  // An empty target takes the stored value as it is. Otherwise the target's current type is the
  // type asked for, and a failed conversion reports its own HRESULT.
  if (target.is_empty()) {
    target = std::move(found);
    return S_OK;
  }
  auto converted = found.change_type(target.type());
  if (!converted)
    return report_error(converted.hr(), fmt::format("Property '{}' does not convert to the type asked for.", name));
  target = std::move(*converted);
  return S_OK;
}

HRESULT PropertyBagObject::Write(std::string_view name, const Variant& value) {
  auto stored = to_value(value.deref());
  if (!stored)
    return report_error(stored.hr(), fmt::format("Property '{}' cannot hold a value of this type.", name));
  bag_.write(name, std::move(*stored));
  return S_OK;
}

}  // namespace com
