// PropertyBag: named, typed values that a component persists and a document carries as text.
//
// Keys keep their insertion order and are matched exactly; writing an existing key replaces
// its value in place. The text form is JSON with an explicit type per value:
//
//   {"property-bag":1,"items":[{"key":"Timeout","type":"i4","value":5000},
//                              {"key":"Scale","type":"r8","value":"0.1"},
//                              {"key":"Probe","type":"bag","value":[...items...]}]}
//
// Doubles and dates are written as the shortest text that reads back to the same bits
// (std::to_chars), so every value round-trips exactly; NaN and the infinities are kept as
// "nan", "-nan", "inf" and "-inf" (a NaN comes back as NaN of the same sign, its payload
// is not kept). Text that is not valid UTF-8 (keys included) is carried as hex digits in a
// "value-hex" or "key-hex" member instead, so no byte is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/result.h"
#include "com/variant.h"

namespace com {

class PropertyBag {
 public:
  enum class Type : std::uint8_t { Text, I2, I4, Bool, R8, Date, Bag };
  using Value = std::variant<std::string, std::int16_t, std::int32_t, bool, double, Date, detail::Boxed<PropertyBag>>;
  struct Item {
    std::string key;
    Value value;
  };

  void write(std::string_view key, Value value);
  // Literals would otherwise pick the bool overload.
  void write(std::string_view key, const char* text) { write(key, Value(std::string(text))); }
  void write(std::string_view key, std::string_view text) { write(key, Value(std::string(text))); }
  void write(std::string_view key, std::string text) { write(key, Value(std::move(text))); }
  void write(std::string_view key, PropertyBag bag) { write(key, Value(detail::Boxed<PropertyBag>(std::move(bag)))); }
  bool erase(std::string_view key);

  // The stored value converted to the type of the default, or the default when the key is
  // absent. DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW) with a description when it does not
  // convert, by the automation conversion rules.
  Result<std::string> read(std::string_view key, std::string_view fallback) const;
  Result<std::string> read(std::string_view key, const char* fallback) const {
    return read(key, std::string_view(fallback));
  }
  Result<std::int16_t> read(std::string_view key, std::int16_t fallback) const;
  Result<std::int32_t> read(std::string_view key, std::int32_t fallback) const;
  Result<bool> read(std::string_view key, bool fallback) const;
  Result<double> read(std::string_view key, double fallback) const;
  Result<Date> read(std::string_view key, Date fallback) const;
  Result<PropertyBag> read(std::string_view key, PropertyBag fallback) const;

  const Value* find(std::string_view key) const;
  const std::vector<Item>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  std::string to_text() const;
  // E_INVALIDARG with a description naming the byte offset or the item at fault.
  static Result<PropertyBag> parse(std::string_view text);

  friend bool operator==(const PropertyBag& a, const PropertyBag& b);

 private:
  template <class T, class Convert>
  Result<T> read_as(std::string_view key, T fallback, Convert convert) const;

  std::vector<Item> items_;
};

constexpr PropertyBag::Type type_of(const PropertyBag::Value& v) { return static_cast<PropertyBag::Type>(v.index()); }
// The value as a Variant; a nested bag has none (Empty).
Variant to_variant(const PropertyBag::Value& v);

}  // namespace com
