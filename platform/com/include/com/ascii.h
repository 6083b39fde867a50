// Case-insensitive comparison of names: ProgIDs, registry keys, member names, connection
// names, instrument keywords. Only ASCII letters fold; every other byte, UTF-8 included,
// compares as it is, so that the result never depends on the process's locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace com::ascii {

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// name with its ASCII letters in lower case.
inline std::string lowered(std::string_view name) {
  std::string out(name);
  for (auto& c : out) c = to_lower(c);
  return out;
}

constexpr bool equals_nocase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return to_lower(x) == to_lower(y); });
}

constexpr bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

// An order in which names that are equal_nocase are equivalent.
constexpr bool less_nocase(std::string_view a, std::string_view b) {
  return std::ranges::lexicographical_compare(a, b, [](char x, char y) { return to_lower(x) < to_lower(y); });
}

// text without the blanks (spaces and tabs) around it.
constexpr std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace com::ascii
