/*
 * Splits a program message into units at semicolons, and each unit into a header and
 * comma-separated arguments. Quoted strings and definite-length blocks are skipped as whole
 * elements, so separators inside them do not count. parse walks the message with skip_element and
 * hands each unit's text to parse_unit, which splits the header off at the first blank and passes
 * it to split_header and the rest to split_arguments. Both splitters track element_end, the end of
 * the last multi-character element, so trimming never removes blanks that belong to a block's
 * bytes.
 */
#include "scpi_parser.h"

#include <cctype>

namespace gpibsim::detail {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks go from both ends, but never from inside a string or block that ends at keep
// (a binary block may well end in a blank or a line feed).
std::string_view trim(std::string_view s, std::size_t keep = 0) {
  while (s.size() > keep && is_blank(s.back())) s.remove_suffix(1);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Position just past the quoted string or block starting at text[pos], or npos when it
// runs off the end (an unterminated string or a block shorter than announced).
std::size_t skip_element(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (c == '"' || c == '\'') {
    const auto end = text.find(c, pos + 1);
    return end == std::string_view::npos ? end : end + 1;
  }
  if (c == '#' && pos + 1 < text.size() && is_digit(text[pos + 1])) {
    if (text[pos + 1] == '0') return text.size();  // indefinite block: to the end
    // definite_block_size counts from text[pos], so pos plus its result is just past the block;
    // "#15hello" found at pos 3 gives 8 and returns 11.
    const auto size = definite_block_size(text.substr(pos));
    return size ? pos + *size : std::string_view::npos;
  }
  // Any other character is a one-character element, so the caller advances by one.
  return pos + 1;
}

}  // namespace

std::optional<std::size_t> definite_block_size(std::string_view text) {
  // "#0" is refused here because skip_element handles the indefinite form itself.
  if (text.size() < 2 || text[0] != '#' || !is_digit(text[1]) || text[1] == '0') return {};
  const std::size_t digits = static_cast<std::size_t>(text[1] - '0');
  if (text.size() < 2 + digits) return {};
  std::size_t length = 0;  // at most nine digits: no overflow
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[2 + i];
    if (!is_digit(c)) return {};
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  // For "#15hello": digits is 1, length is 5 and the result is 2 + 1 + 5 = 8; bytes after the
  // block are allowed and left to the caller.
  if (text.size() - 2 - digits < length) return {};
  return 2 + digits + length;
}

std::vector<ProgramUnit> ScpiParser::parse(std::string_view message) {
  std::vector<ProgramUnit> units;
  std::size_t start = 0;
  std::size_t pos = 0;
  std::size_t element_end = 0;
  // element_end - start is the offset within this unit where its last string or block ends, passed
  // to trim as keep; when this unit has no such element (element_end <= start), every trailing
  // blank may go.
  const auto unit_text = [&](std::size_t end) {
    return trim(message.substr(start, end - start),
                element_end > start ? element_end - start : 0);
  };
  while (pos < message.size()) {
    if (message[pos] == ';') {
      // Units that are empty after trimming, such as between ";;" or made only of blanks, are
      // dropped without an error.
      if (auto unit = unit_text(pos); !unit.empty()) units.push_back(parse_unit(unit));
      start = ++pos;
      continue;
    }
    const auto next = skip_element(message, pos);
    if (next == std::string_view::npos) {
      // The broken unit takes all text from its start to the message end so its header is still
      // parsed, and the assignment below overrides any error parse_unit set; later units are not
      // produced.
      ProgramUnit broken = parse_unit(trim(message.substr(start)));
      // pos is where the unterminated element began, so '#' means a block shorter than it
      // announces and a quote means an unterminated string.
      broken.error = message[pos] == '#' ? ScpiCode::kInvalidBlockData
                                         : ScpiCode::kInvalidStringData;
      units.push_back(std::move(broken));
      return units;
    }
    // Only strings and blocks move element_end; one-character steps leave it where it was.
    if (next > pos + 1) element_end = next;
    pos = next;
  }
  if (auto unit = unit_text(message.size()); !unit.empty()) units.push_back(parse_unit(unit));
  return units;
}

ProgramUnit ScpiParser::parse_unit(std::string_view text) {
  ProgramUnit unit;
  // The header ends at the first blank, so a unit without a blank has no arguments.
  std::size_t header_end = 0;
  while (header_end < text.size() && !is_blank(text[header_end])) ++header_end;
  // A bad header ends the unit here; its arguments are never split.
  if (auto error = split_header(text.substr(0, header_end), unit)) {
    unit.error = error;
    return unit;
  }
  // The unit's right end was already trimmed with its blocks in mind.
  auto rest = text.substr(header_end);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  if (auto error = split_arguments(rest, unit)) unit.error = error;
  return unit;
}

std::optional<ScpiCode> ScpiParser::split_header(std::string_view header, ProgramUnit& unit) {
  // The query mark is removed before the prefixes, so "*IDN?" becomes a common query with the
  // single mnemonic "IDN".
  if (!header.empty() && header.back() == '?') {
    unit.query = true;
    header.remove_suffix(1);
  }
  if (!header.empty() && header.front() == '*') {
    unit.common = true;
    header.remove_prefix(1);
  } else if (!header.empty() && header.front() == ':') {
    unit.absolute = true;
    header.remove_prefix(1);
  }
  if (header.empty()) return ScpiCode::kSyntaxError;
  while (true) {
    const auto colon = header.find(':');
    const auto part = header.substr(0, colon);
    // An empty part catches "A::B", a trailing colon as in "SYST:", and a doubled prefix such as
    // "::A".
    if (part.empty()) return ScpiCode::kSyntaxError;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
        return ScpiCode::kSyntaxError;
      }
    }
    unit.mnemonics.push_back(part);
    if (colon == std::string_view::npos) break;
    // A common command has exactly one mnemonic, so "*ESE:X" is a syntax error.
    if (unit.common) return ScpiCode::kSyntaxError;
    header.remove_prefix(colon + 1);
  }
  return {};
}

std::optional<ScpiCode> ScpiParser::split_arguments(std::string_view text, ProgramUnit& unit) {
  if (text.empty()) return {};
  std::size_t start = 0;
  std::size_t pos = 0;
  std::size_t element_end = 0;
  const auto argument_text = [&](std::size_t end) {
    return trim(text.substr(start, end - start), element_end > start ? element_end - start : 0);
  };
  while (pos < text.size()) {
    if (text[pos] == ',') {
      const auto argument = argument_text(pos);
      // An empty argument, as in "A,,B" or a leading comma, is a syntax error.
      if (argument.empty()) return ScpiCode::kSyntaxError;
      unit.arguments.push_back(argument);
      start = ++pos;
      continue;
    }
    // The message splitter already proved strings and blocks complete.
    const auto next = skip_element(text, pos);
    if (next == std::string_view::npos) return ScpiCode::kInvalidBlockData;
    if (next > pos + 1) element_end = next;
    pos = next;
  }
  const auto last = argument_text(text.size());
  // A trailing comma, as in "1,", leaves an empty last argument and is a syntax error.
  if (last.empty()) return ScpiCode::kSyntaxError;
  unit.arguments.push_back(last);
  return {};
}

}  // namespace gpibsim::detail
