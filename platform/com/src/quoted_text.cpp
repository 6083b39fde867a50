#include "com/quoted_text.h"

#include <fmt/format.h>

namespace com {

namespace {

// Length of the UTF-8 sequence at the start of text, or 0 when it is not one (a stray
// continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t utf8_length(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) length = 2, code_point = lead & 0x1F, minimum = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, code_point = lead & 0x0F, minimum = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, code_point = lead & 0x07, minimum = 0x10000;
  else return 0;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
  return length;
}

// The shown form of one character (or of one byte that is not UTF-8): its escape, or the
// character itself.
std::string shown(std::string_view character, std::size_t length, char32_t code_point) {
  if (length == 0) return fmt::format("\\x{:02X}", static_cast<unsigned char>(character[0]));
  switch (code_point) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (code_point < 0x20 || code_point == 0x7F) return fmt::format("\\x{:02X}", static_cast<unsigned>(code_point));
  if (code_point >= 0x80 && code_point < 0xA0) return fmt::format("\\u{:04X}", static_cast<unsigned>(code_point));
  return std::string(character.substr(0, length));
}

struct Escaped {
  std::string text;
  bool cut = false;
};

Escaped escape(std::string_view text, std::size_t max_chars) {
  Escaped out;
  std::size_t chars = 0;
  while (!text.empty()) {
    char32_t code_point = 0;
    const std::size_t length = utf8_length(text, code_point);
    auto piece = shown(text, length, code_point);
    // Escapes are ASCII; anything else shown is one character.
    const std::size_t piece_chars = length > 1 && piece.size() == length ? 1 : piece.size();
    if (max_chars != std::string_view::npos && chars + piece_chars > max_chars) {
      out.cut = true;
      break;
    }
    out.text += piece;
    chars += piece_chars;
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

}  // namespace

std::string EscapedText(std::string_view text, std::size_t max_chars) {
  auto escaped = escape(text, max_chars);
  return escaped.cut ? escaped.text + "..." : std::move(escaped.text);
}

std::string QuotedText(std::string_view text, std::size_t max_chars) {
  auto escaped = escape(text, max_chars);
  return fmt::format("\"{}\"{}", escaped.text, escaped.cut ? "..." : "");
}

std::string QuotedReply(std::string_view reply, std::size_t max_chars) {
  while (reply.ends_with('\n') || reply.ends_with('\r')) reply.remove_suffix(1);
  return QuotedText(reply, max_chars);
}

}  // namespace com
