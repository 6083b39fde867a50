// One key of the class registry: named values and subkeys, held in memory.
//
// Key and value names compare without regard to ASCII case, as the classes root always
// has, and keep the case they were first written with. Paths separate key names with
// a backslash ("CLSID\\{...}\\InprocServer32"). The empty value name is the key's
// default value. Subkeys and values enumerate in name order, whatever order they were
// written in, so that two keys with the same content compare equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace com::registry {

// A text or a 32-bit integer, the two kinds of value the registrations need.
using Value = std::variant<std::string, std::uint32_t>;

bool names_equal(std::string_view a, std::string_view b);

class Key {
 public:
  Key() = default;
  explicit Key(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The subkey at path, or null when any part of it is missing.
  Key* open(std::string_view path);
  const Key* open(std::string_view path) const;
  // The subkey at path, created with its missing parents.
  Key& create(std::string_view path);
  // Removes the subkey at path with everything beneath it; false when there was none.
  bool remove(std::string_view path);
  // Removes every value and subkey, keeping the key itself.
  void clear();

  void set(std::string_view value_name, Value value);
  const Value* get(std::string_view value_name = {}) const;
  // The value when it is a text.
  std::optional<std::string> text(std::string_view value_name = {}) const;
  bool erase(std::string_view value_name);

  std::vector<std::string> subkey_names() const;
  std::vector<std::string> value_names() const;
  const std::vector<Key>& subkeys() const { return subkeys_; }
  const std::vector<std::pair<std::string, Value>>& values() const { return values_; }

  friend bool operator==(const Key&, const Key&) = default;

 private:
  Key* child(std::string_view name);
  const Key* child(std::string_view name) const;
  Key& child_or_new(std::string_view name);

  std::string name_;
  std::vector<std::pair<std::string, Value>> values_;
  std::vector<Key> subkeys_;
};

}  // namespace com::registry
