/*
 * Keeps an in-memory tree of keys, each holding named values and named child keys, and compares
 * every name without regard to ASCII case. Backslash-separated paths are walked one name at a
 * time: open and create recurse through split_first, while remove opens the parent and erases the
 * last name from it. New subkeys and values are inserted at their case-insensitive sorted place,
 * so the name lists come out in that order. Lookups still scan linearly with names_equal.
 */
#include "com/registry_key.h"

#include <algorithm>
#include <ranges>

#include "com/ascii.h"

namespace com::registry {

namespace {

// Splits "a\\b\\c" into its first name and the rest; empty parts (doubled or trailing
// separators) are skipped so that "CLSID\\" and "CLSID" name the same key.
std::pair<std::string_view, std::string_view> split_first(std::string_view path) {
  while (path.starts_with('\\')) path.remove_prefix(1);
  auto at = path.find('\\');
  if (at == std::string_view::npos) return {path, {}};
  return {path.substr(0, at), path.substr(at + 1)};
}

// Serves both const and non-const callers: the iterator it returns has the constness of values_,
// so get, set and erase share one search.
template <class Values>
auto find_value(Values& values, std::string_view name) {
  return std::ranges::find_if(values, [&](const auto& v) { return names_equal(v.first, name); });
}

}  // namespace

// Every key and value name goes through this, so "CLSID" and "clsid" reach the same entry.
bool names_equal(std::string_view a, std::string_view b) {
  return ascii::equals_nocase(a, b);
}

Key* Key::child(std::string_view name) {
  auto it = std::ranges::find_if(subkeys_, [&](const Key& k) { return names_equal(k.name_, name); });
  return it == subkeys_.end() ? nullptr : &*it;
}

const Key* Key::child(std::string_view name) const { return const_cast<Key*>(this)->child(name); }

// An existing child is returned unchanged and keeps the spelling it was created with. Only a
// missing one is inserted, at the lower bound in case-insensitive order, so subkeys_ stays sorted.
Key& Key::child_or_new(std::string_view name) {
  if (auto* k = child(name)) return *k;
  auto at = std::ranges::lower_bound(subkeys_, name, ascii::less_nocase, &Key::name_);
  return *subkeys_.emplace(at, std::string(name));
}

Key* Key::open(std::string_view path) {
  auto [first, rest] = split_first(path);
  // An empty or all-separator path names this key itself, which is also where the recursion stops.
  if (first.empty()) return this;
  auto* k = child(first);
  return k ? k->open(rest) : nullptr;
}

const Key* Key::open(std::string_view path) const { return const_cast<Key*>(this)->open(path); }

Key& Key::create(std::string_view path) {
  auto [first, rest] = split_first(path);
  // Every missing key along the path is created and existing ones are reused, so create is an open
  // that cannot fail.
  if (first.empty()) return *this;
  return child_or_new(first).create(rest);
}

bool Key::remove(std::string_view path) {
  while (path.ends_with('\\')) path.remove_suffix(1);
  // Trailing separators are dropped first, so "a\\b\\" removes b. A single name is looked up in
  // this key. An empty name or a missing parent gives false and changes nothing.
  auto at = path.find_last_of('\\');
  auto* parent = at == std::string_view::npos ? this : open(path.substr(0, at));
  auto name = at == std::string_view::npos ? path : path.substr(at + 1);
  if (!parent || name.empty()) return false;
  auto it = std::ranges::find_if(parent->subkeys_, [&](const Key& k) { return names_equal(k.name_, name); });
  if (it == parent->subkeys_.end()) return false;
  parent->subkeys_.erase(it);
  return true;
}

void Key::clear() {
  values_.clear();
  subkeys_.clear();
}

void Key::set(std::string_view value_name, Value value) {
  // An existing value keeps its place and the spelling of its name; only its contents are
  // replaced.
  if (auto it = find_value(values_, value_name); it != values_.end()) {
    it->second = std::move(value);
    return;
  }
  auto at = std::ranges::lower_bound(values_, value_name, ascii::less_nocase, [](const auto& v) -> std::string_view { return v.first; });
  values_.emplace(at, std::string(value_name), std::move(value));
}

const Value* Key::get(std::string_view value_name) const {
  auto it = find_value(values_, value_name);
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<std::string> Key::text(std::string_view value_name) const {
  const auto* v = get(value_name);
  // A value held as anything other than text gives nullopt, just as a missing one does.
  if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
  return std::get<std::string>(*v);
}

bool Key::erase(std::string_view value_name) {
  auto it = find_value(values_, value_name);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

// Plain loops rather than views: clang 14 cannot instantiate libstdc++ 12's range views.
std::vector<std::string> Key::subkey_names() const {
  std::vector<std::string> names;
  names.reserve(subkeys_.size());
  for (const auto& k : subkeys_) names.push_back(k.name_);
  return names;
}

std::vector<std::string> Key::value_names() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& v : values_) names.push_back(v.first);
  return names;
}

}  // namespace com::registry
