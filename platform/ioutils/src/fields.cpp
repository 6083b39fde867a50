#include "ioutils/fields.h"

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
    if (pos >= text.size()) break;
    ++pos;  // the comma
  }
  return fields;
}

}  // namespace ioutils
