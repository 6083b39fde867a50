/*
 * Turns one command-line word into a Variant by trying in turn quoted text, a case-insensitive
 * True or False, a 32-bit integer, then a double, and falls back to the word itself as text.
 */
#include "argument_text.h"

#include <charconv>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "com/ascii.h"

namespace zdx {

namespace {

bool quoted(std::string_view word) {
  // Both ends must be the same quote character, so a lone " or a word like "abc' stays text.
  return word.size() >= 2 && (word.front() == '"' || word.front() == '\'') && word.back() == word.front();
}

}  // namespace

com::Variant argument_value(std::string_view word) {
  if (quoted(word)) return com::Variant(word.substr(1, word.size() - 2));
  if (com::ascii::equals_nocase(word, "True")) return com::Variant(true);
  if (com::ascii::equals_nocase(word, "False")) return com::Variant(false);
  const char* end = word.data() + word.size();
  std::int32_t whole = 0;
  if (auto [p, ec] = std::from_chars(word.data(), end, whole); ec == std::errc{} && p == end) {
    // "007" parses as 7, but "7" differs from the word, so it stays text and no double is tried.
    if (std::to_string(whole) == word) return com::Variant(whole);
    return com::Variant(word);
  }
  double number = 0;
  if (auto [p, ec] = std::from_chars(word.data(), end, number); ec == std::errc{} && p == end) {
    // "1e-9" parses, but it prints as "1e-09", so it stays text.
    if (fmt::format("{}", number) == word) return com::Variant(number);
  }
  return com::Variant(word);
}

}  // namespace zdx
