/*
 * Takes text replies apart. It trims line ends, splits comma-separated fields with quoted strings,
 * and takes the first line or first token. leading_number reads a leading number with
 * std::from_chars, which does not depend on the locale, and mimics strtod's answers for values out
 * of range. Every view returned points into the caller's text.
 */
#include "ioutils/fields.h"

#include <charconv>
#include <limits>

namespace ioutils {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the quoted string that starts at text[pos]; pos ends after the closing quote.
std::string read_quoted(std::string_view text, std::size_t& pos) {
  // The opening quote sets the closing one, so "it's" inside double quotes stays whole.
  const char quote = text[pos++];
  std::string out;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c != quote) {
      out += c;
    } else if (pos < text.size() && text[pos] == quote) {
      out += quote;
      ++pos;
    } else {
      break;
    }
  }
  return out;
}

// One field from pos up to the next separating comma; pos ends on that comma or the end.
std::string read_field(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  std::string field;
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) field = read_quoted(text, pos);
  // The comma is searched for only after the closing quote, so commas inside the quotes are
  // skipped. Text after the quote is appended: "ab" x,1 gives the field abx.
  const std::size_t comma = text.find(',', pos);
  const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
  field += trim_blanks(text.substr(pos, end - pos));
  pos = end;
  return field;
}

}  // namespace

std::string_view trim_line_end(std::string_view reply) {
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
  return reply;
}

std::vector<std::string> split_fields(std::string_view reply) {
  const std::string_view text = trim_line_end(reply);
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t pos = 0;
  while (true) {
    fields.push_back(read_field(text, pos));
    // A trailing comma adds an empty last field, so "a," gives "a" and "".
    if (pos >= text.size()) break;
    ++pos;  // the comma
  }
  return fields;
}

namespace {
// Leading separators are skipped, and a reply made only of separators gives an empty view.
std::string_view first_part(std::string_view reply, std::string_view separators) {
  const auto first = reply.find_first_not_of(separators);
  if (first == std::string_view::npos) return {};
  reply.remove_prefix(first);
  return reply.substr(0, reply.find_first_of(separators));
}
}  // namespace

std::string_view first_line(std::string_view reply) { return first_part(reply, "\r\n"); }

// A tab does not separate tokens here.
std::string_view first_token(std::string_view reply) { return first_part(reply, " \r\n"); }

std::optional<double> leading_number(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  bool negative = false;
  // The sign is taken off by hand because std::from_chars refuses a leading '+'.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end == text.data()) return std::nullopt;
  // from_chars leaves value unset when the number is out of range, so the exponent's sign decides
  // the answer. "1e-400" gives 0, "1e400" gives infinity, and "-1e400" gives minus infinity once
  // the sign is applied.
  if (ec == std::errc::result_out_of_range) {
    // strtod's answer: zero for a tiny number, an infinity for a huge one.
    const std::string_view matched(text.data(), static_cast<std::size_t>(end - text.data()));
    const auto e = matched.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < matched.size() && matched[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace ioutils
