#include "connect_string.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "com/ascii.h"

namespace gpib {
namespace {

constexpr std::string_view kPrefix = "GPIB";
// Enough significant digits for any address; longer numbers are refused rather than
// wrapped. Leading zeros do not count: "GPIB0000000000::7" is board 0.
constexpr std::size_t kMaxDigits = 9;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_with_prefix(std::string_view text) { return com::ascii::starts_with_nocase(text, kPrefix); }

// The value of the digits in [start, end); an empty run counts 0.
std::optional<int> run_value(std::string_view text, std::size_t start, std::size_t end) {
  while (start < end && text[start] == '0') ++start;
  if (end - start > kMaxDigits) return std::nullopt;
  int value = 0;
  for (std::size_t i = start; i < end; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A field ends at a comma, at the first colon of "::", or at a last character that is a
// digit; a last character that is no digit ends the parse without a field.
bool ends_field(std::string_view text, std::size_t i) {
  const char c = text[i];
  return c == ',' || (c == ':' && i + 1 < text.size() && text[i + 1] == ':') || i + 1 == text.size();
}

}  // namespace

ParsedConnect parse_connect_string(std::string_view text) {
  ParsedConnect parsed;
  std::array<int*, 3> fields{&parsed.address.board, &parsed.address.primary, &parsed.address.secondary};
  std::size_t field = 0;
  std::size_t after_separator = 0;
  for (std::size_t i = 0; i < text.size() && field < fields.size(); ++i) {
    if (!ends_field(text, i)) continue;
    const bool separator = !is_digit(text[i]);
    if (separator && i + 1 == text.size()) break;
    const std::size_t end = separator ? i : i + 1;
    std::size_t start = end;
    while (start > after_separator && is_digit(text[start - 1])) --start;
    auto value = run_value(text, start, end);
    if (!value) return {ParsedConnect::Kind::Malformed, {}};
    *fields[field++] = *value;
    after_separator = i + 1;
  }
  const bool address = starts_with_prefix(text) && parsed.address.board >= 0;
  parsed.kind = address ? ParsedConnect::Kind::Address : ParsedConnect::Kind::Name;
  return parsed;
}

bool is_valid_connect_string(std::string_view text) {
  if (!starts_with_prefix(text)) return false;
  std::size_t i = kPrefix.size();
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t digits = 0;
  long value = 0;
  // Stops early: any second digit other than leading zeros already rules the text out.
  for (; i < text.size() && is_digit(text[i]) && value <= 9; ++i, ++digits) value = value * 10 + (text[i] - '0');
  if (negative && value != 0) return false;
  // An address number too long for any bus makes the text as malformed as a bad board.
  return value <= 9 && parse_connect_string(text).kind != ParsedConnect::Kind::Malformed;
}

}  // namespace gpib
