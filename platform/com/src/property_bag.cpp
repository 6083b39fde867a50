/*
 * Keeps an ordered list of keyed values (text, i2, i4, bool, r8, date or a nested bag) and
 * converts it to and from JSON text. `to_text` writes `{"property-bag":1,"items":[...]}`, where
 * each item has a key, a type name and a value. Text that is not UTF-8 is written as hex under a
 * `-hex` field, and doubles and dates are written as strings. `parse` reverses this, throwing
 * `Malformed` internally with the path to the bad item; each such throw becomes one
 * `E_INVALIDARG`. The typed `read` overloads convert through `Variant` and describe values that do
 * not convert.
 */
#include "com/property_bag.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "com/errorinfo.h"

namespace com {

namespace {

using json = nlohmann::json;

// Type names of the text form, in the order of PropertyBag::Value.
constexpr std::array<std::string_view, 7> kTypeNames{"text", "i2", "i4", "bool", "r8", "date", "bag"};
// Written by `to_text` and required exactly by `parse`.
constexpr int kFormatVersion = 1;
// Deeper nesting than any component writes; it keeps hostile text from exhausting the stack.
constexpr int kMaxDepth = 64;

// Thrown while reading the text form; becomes one E_INVALIDARG with its description.
struct Malformed {
  // The description, already prefixed with the location of the bad item.
  std::string what;
};

template <class T>
auto find_item(T& items, std::string_view key) {
  // A linear search with exact, byte-for-byte key comparison.
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.key == key; });
}

// ---- text that may not be UTF-8 ----

bool valid_utf8(std::string_view s) {
  // The smallest code point allowed for 0 to 3 continuation bytes, used to reject overlong forms.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes is read from the lead byte: 0xxxxxxx gives 0, 110xxxxx
    // gives 1, 1110xxxx gives 2 and 11110xxx gives 3. A stray continuation byte or a 11111xxx byte
    // gives 4, which means invalid.
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    // Fewer than n bytes remain after the lead byte, so the sequence is cut off.
    if (n == 4 || s.size() - i <= n) return false;
    // The payload bits of the lead byte: mask 0x1F for n=1, 0x0F for n=2 and 0x07 for n=3. For
    // example, C3 A9 gives (0x03<<6)|0x29 = 0xE9, which is valid; C0 80 gives 0, below 0x80, so it
    // is rejected as overlong.
    char32_t cp = n == 0 ? c : c & (0x3Fu >> n);
    for (std::size_t k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::string to_hex(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  // Two lowercase digits per byte, so byte 0xFF becomes "ff".
  for (unsigned char c : s) out += fmt::format("{:02x}", c);
  return out;
}

std::string from_hex(std::string_view hex, std::string_view where) {
  if (hex.size() % 2) throw Malformed{fmt::format("{}: odd number of hex digits", where)};
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // Both characters must be consumed; "7g", for example, stops after one digit and is rejected.
    if (ec != std::errc{} || end != hex.data() + i + 2) throw Malformed{fmt::format("{}: bad hex digits", where)};
    out += static_cast<char>(value);
  }
  return out;
}

// Text goes in as a JSON string when it is UTF-8, else as hex under "<field>-hex".
void put_text(json& item, const std::string& field, const std::string& text) {
  // `nlohmann::json` refuses to dump strings that are not UTF-8, so such text goes out as hex.
  if (valid_utf8(text))
    item[field] = text;
  else
    item[field + "-hex"] = to_hex(text);
}

std::string get_text(const json& item, const std::string& field, std::string_view where) {
  // When both the plain field and the `-hex` field exist, the plain one wins.
  if (auto it = item.find(field); it != item.end() && it->is_string()) return it->get<std::string>();
  if (auto it = item.find(field + "-hex"); it != item.end() && it->is_string())
    return from_hex(it->get_ref<const std::string&>(), where);
  throw Malformed{fmt::format("{}: no text '{}'", where, field)};
}

// ---- doubles ----

std::string format_double(double v) {
  // Doubles are written as JSON strings because JSON numbers cannot hold NaN or infinities. NaN
  // keeps its sign, and `from_chars` in `parse_double` reads "nan" and "-nan" back.
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  std::array<char, 32> buf{};
  // Without a precision, `to_chars` gives the shortest text that reads back to the same double;
  // 0.1 becomes "0.1", and infinity becomes "inf".
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), end);
}

double parse_double(std::string_view text, std::string_view where) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters such as in "1.5x" are rejected, as is empty text.
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
    throw Malformed{fmt::format("{}: '{}' is not a number", where, text)};
  return v;
}

// ---- writing ----

json items_to_json(const std::vector<PropertyBag::Item>& items);

// Every value but text, which put_text writes because it may need hex.
json value_to_json(const PropertyBag::Value& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        // A date is written as its underlying double.
        if constexpr (std::is_same_v<T, double>) return format_double(v);
        else if constexpr (std::is_same_v<T, Date>) return format_double(v.value);
        else if constexpr (std::is_same_v<T, detail::Boxed<PropertyBag>>) return items_to_json(v.get().items());
        else if constexpr (std::is_same_v<T, std::string>) return nullptr;
        else return v;
      },
      value);
}

json items_to_json(const std::vector<PropertyBag::Item>& items) {
  json out = json::array();
  for (const auto& it : items) {
    json item = json::object();
    put_text(item, "key", it.key);
    // The type name is picked by variant index, so `kTypeNames` must follow the order of `Value`'s
    // alternatives.
    item["type"] = kTypeNames[it.value.index()];
    if (auto* text = std::get_if<std::string>(&it.value))
      put_text(item, "value", *text);
    else
      item["value"] = value_to_json(it.value);
    out.push_back(std::move(item));
  }
  return out;
}

// ---- reading ----

PropertyBag items_from_json(const json& items, const std::string& where, int depth);

template <class T>
T integer(const json& v, std::string_view where) {
  if (!v.is_number_integer()) throw Malformed{fmt::format("{}: the value is not an integer", where)};
  auto n = v.get<std::int64_t>();
  // The check goes through 64 bits, so 40000 is rejected for i2 but accepted for i4.
  if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
    throw Malformed{fmt::format("{}: {} is out of range", where, n)};
  return static_cast<T>(n);
}

std::string_view number_text(const json& v, std::string_view where) {
  if (!v.is_string()) throw Malformed{fmt::format("{}: the number is not written as text", where)};
  return v.get_ref<const std::string&>();
}

PropertyBag::Value value_from_json(const json& item, PropertyBag::Type type, const std::string& where, int depth) {
  // Text is read first because it may be stored under `value-hex` rather than `value`.
  if (type == PropertyBag::Type::Text) return get_text(item, "value", where);
  auto found = item.find("value");
  if (found == item.end()) throw Malformed{fmt::format("{}: no value", where)};
  const json& v = *found;
  switch (type) {
    case PropertyBag::Type::I2: return integer<std::int16_t>(v, where);
    case PropertyBag::Type::I4: return integer<std::int32_t>(v, where);
    case PropertyBag::Type::Bool:
      if (!v.is_boolean()) throw Malformed{fmt::format("{}: the value is not true or false", where)};
      return v.get<bool>();
    // R8 and date values must be strings; a bare JSON number is rejected by `number_text`.
    case PropertyBag::Type::R8: return parse_double(number_text(v, where), where);
    case PropertyBag::Type::Date: return Date{parse_double(number_text(v, where), where)};
    // The remaining type, the bag, recurses one level deeper.
    default: return detail::Boxed<PropertyBag>(items_from_json(v, where, depth + 1));
  }
}

PropertyBag::Type type_from_json(const json& item, std::string_view where) {
  auto t = item.find("type");
  if (t != item.end() && t->is_string()) {
    auto pos = std::find(kTypeNames.begin(), kTypeNames.end(), t->get_ref<const std::string&>());
    // The position in `kTypeNames` maps back to `Type`, relying on the same ordering.
    if (pos != kTypeNames.end()) return static_cast<PropertyBag::Type>(pos - kTypeNames.begin());
  }
  throw Malformed{fmt::format("{}: missing or unknown type", where)};
}

PropertyBag items_from_json(const json& items, const std::string& where, int depth) {
  // The top-level list is depth 0, so bags may nest 64 levels below it, and a 65th level is
  // rejected.
  if (depth > kMaxDepth) throw Malformed{fmt::format("{}: bags nested deeper than {}", where, kMaxDepth)};
  if (!items.is_array()) throw Malformed{fmt::format("{}: the items are not a list", where)};
  PropertyBag bag;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const json& item = items[i];
    // Locations chain down the nesting. A bad value inside the first item of a bag stored as the
    // second top-level item under key "a" reads "item 2 ('a') / item 1 ('b')".
    auto at = fmt::format("{}item {}", where.empty() ? "" : where + " / ", i + 1);
    if (!item.is_object()) throw Malformed{fmt::format("{}: not an object", at)};
    auto key = get_text(item, "key", at);
    at += fmt::format(" ('{}')", key);
    // Duplicate keys are an error here, because `write` would otherwise silently keep only the
    // last one.
    if (bag.find(key)) throw Malformed{fmt::format("{}: the key appears twice", at)};
    bag.write(key, value_from_json(item, type_from_json(item, at), at, depth));
  }
  return bag;
}

}  // namespace

// ---- PropertyBag ----

void PropertyBag::write(std::string_view key, Value value) {
  // An existing key is replaced in place, keeping its position; a new key is appended at the end.
  if (auto it = find_item(items_, key); it != items_.end())
    it->value = std::move(value);
  else
    items_.push_back(Item{std::string(key), std::move(value)});
}

bool PropertyBag::erase(std::string_view key) {
  auto it = find_item(items_, key);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

const PropertyBag::Value* PropertyBag::find(std::string_view key) const {
  auto it = find_item(items_, key);
  return it == items_.end() ? nullptr : &it->value;
}

template <class T, class Convert>
Result<T> PropertyBag::read_as(std::string_view key, T fallback, Convert convert) const {
  const Value* v = find(key);
  // A missing key gives the fallback as a success, with no description set.
  if (!v) return fallback;
  // A nested bag never converts to a scalar; any other value is turned into a `Variant`, then
  // converted.
  Result<T> r = type_of(*v) == Type::Bag ? Result<T>::fail(DISP_E_TYPEMISMATCH) : convert(to_variant(*v));
  // The description names the stored type, and the failed result is still returned to the caller.
  if (!r)
    report_error(r.hr(), fmt::format("Property '{}' holds a value of type {} that does not convert.", key,
                                     kTypeNames[v->index()]));
  return r;
}

Result<std::string> PropertyBag::read(std::string_view key, std::string_view fallback) const {
  return read_as(key, std::string(fallback), [](const Variant& v) { return v.to_text(); });
}
Result<std::int16_t> PropertyBag::read(std::string_view key, std::int16_t fallback) const {
  return read_as(key, fallback, [](const Variant& v) { return v.to_i2(); });
}
Result<std::int32_t> PropertyBag::read(std::string_view key, std::int32_t fallback) const {
  return read_as(key, fallback, [](const Variant& v) { return v.to_i4(); });
}
Result<bool> PropertyBag::read(std::string_view key, bool fallback) const {
  return read_as(key, fallback, [](const Variant& v) { return v.to_bool(); });
}
Result<double> PropertyBag::read(std::string_view key, double fallback) const {
  return read_as(key, fallback, [](const Variant& v) { return v.to_r8(); });
}
Result<Date> PropertyBag::read(std::string_view key, Date fallback) const {
  return read_as(key, fallback, [](const Variant& v) { return v.to_date(); });
}
Result<PropertyBag> PropertyBag::read(std::string_view key, PropertyBag fallback) const {
  const Value* v = find(key);
  if (!v) return fallback;
  // Returns a copy of the nested bag.
  if (auto* bag = std::get_if<detail::Boxed<PropertyBag>>(v)) return bag->get();
  return Result<PropertyBag>::fail(report_error(
      DISP_E_TYPEMISMATCH, fmt::format("Property '{}' holds a value of type {}, not a bag.", key, kTypeNames[v->index()])));
}

std::string PropertyBag::to_text() const {
  json doc = json::object();
  doc["property-bag"] = kFormatVersion;
  doc["items"] = items_to_json(items_);
  // `dump` without an indent writes the whole bag on a single line.
  return doc.dump();
}

Result<PropertyBag> PropertyBag::parse(std::string_view text) {
  json doc;
  try {
    // Only JSON syntax errors are caught here; structural errors surface as `Malformed` below.
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    return Result<PropertyBag>::fail(report_error(
        E_INVALIDARG, fmt::format("Property bag text is malformed at byte {}: {}", e.byte, e.what())));
  }
  try {
    auto version = doc.is_object() ? doc.find("property-bag") : doc.end();
    if (!doc.is_object() || version == doc.end() || *version != kFormatVersion)
      throw Malformed{"the text is not a property bag of a known version"};
    auto items = doc.find("items");
    if (items == doc.end()) throw Malformed{"the text has no items"};
    // The top-level location is empty, so item paths start with "item 1".
    return items_from_json(*items, "", 0);
  } catch (const Malformed& m) {
    return Result<PropertyBag>::fail(report_error(E_INVALIDARG, fmt::format("Property bag text: {}.", m.what)));
  }
}

bool operator==(const PropertyBag& a, const PropertyBag& b) {
  auto same_value = [](const PropertyBag::Value& x, const PropertyBag::Value& y) {
    // Different alternatives are unequal even for equal numbers, such as i2 5 and i4 5.
    if (x.index() != y.index()) return false;
    return std::visit(
        [&](const auto& vx) {
          using T = std::decay_t<decltype(vx)>;
          const T& vy = std::get<T>(y);
          // Nested bags are compared by their contents, recursively.
          if constexpr (std::is_same_v<T, detail::Boxed<PropertyBag>>) return vx.get() == vy.get();
          else return vx == vy;
        },
        x);
  };
  // Item order counts: the same items in another order compare unequal.
  return std::equal(a.items_.begin(), a.items_.end(), b.items_.begin(), b.items_.end(),
                    [&](const auto& p, const auto& q) { return p.key == q.key && same_value(p.value, q.value); });
}

Variant to_variant(const PropertyBag::Value& v) {
  return std::visit(
      [](const auto& x) -> Variant {
        using T = std::decay_t<decltype(x)>;
        // A nested bag becomes an empty `Variant`; `read_as` rejects bags before it converts
        // anything.
        if constexpr (std::is_same_v<T, detail::Boxed<PropertyBag>>) return Variant();
        else return Variant(x);
      },
      v);
}

}  // namespace com
