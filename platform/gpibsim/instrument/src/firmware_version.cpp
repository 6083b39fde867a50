/*
 * Parses firmware revision strings into a letter prefix and a list of numbers, and orders them so
 * two revisions can be compared; parse builds the value that operator< then compares.
 */
#include "firmware_version.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace gpibsim::detail {

// Leading letters are upper-cased, so "a.4" parses like "A.4". Each later part must be a dot
// followed by a non-negative integer, so "A.", "A.-1" and "A.4x" fail. Letters alone, such as "A",
// give an empty number list.
std::optional<FirmwareVersion> FirmwareVersion::parse(std::string_view text) {
  FirmwareVersion v;
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
    v.letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    ++i;
  }
  if (v.letters.empty()) return {};
  text.remove_prefix(i);
  while (!text.empty()) {
    if (text.front() != '.') return {};
    text.remove_prefix(1);
    long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end == text.data() || n < 0) return {};
    v.numbers.push_back(n);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  }
  return v;
}

bool operator<(const FirmwareVersion& a, const FirmwareVersion& b) {
  if (a.letters != b.letters) return a.letters < b.letters;
  // When one list runs out with all parts equal, the shorter list is less: A.4 is before A.4.1.
  return std::lexicographical_compare(a.numbers.begin(), a.numbers.end(), b.numbers.begin(),
                                      b.numbers.end());
}

}  // namespace gpibsim::detail
