// Untrusted text inside a message: instrument replies, resource names and ProgIDs that a
// user or a client typed. Such text reaches terminals and message boxes, so it is shown
// with its control characters escaped and, when it is long, shortened:
//
//   error_.Raise(E_FAIL, "The reply {} does not start with a number.", QuotedReply(reply));
//   // The reply "OVER\x1B[2J" does not start with a number.
//
// Escapes: "\n", "\r", "\t", "\xNN" for the other C0 controls, DEL and bytes that are not
// UTF-8, "\u00NN" for the C1 controls. Printable text, backslashes included, is unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace com {

// How many characters of the escaped text a message shows of one quoted text.
inline constexpr std::size_t kQuotedTextChars = 64;

// text with its control characters escaped; longer than max_chars (counted in characters
// of the escaped text, never splitting an escape), it is cut and "..." follows.
std::string EscapedText(std::string_view text, std::size_t max_chars = std::string_view::npos);

// "text" escaped and shortened; a shortened text shows "..." after its closing quote.
std::string QuotedText(std::string_view text, std::size_t max_chars = kQuotedTextChars);

// A reply of the instrument quoted without the line end that closes it.
std::string QuotedReply(std::string_view reply, std::size_t max_chars = kQuotedTextChars);

}  // namespace com
