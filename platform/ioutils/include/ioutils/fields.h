// Text replies: the line end that closes them and their comma-separated fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ioutils {

// reply without the carriage returns and line feeds that end it.
std::string_view trim_line_end(std::string_view reply);

// The comma-separated fields of a reply (its line end removed first). Blanks around a
// field are dropped. A field that starts with a double or single quote is a quoted
// string: commas inside it belong to it, the quotes are removed and a doubled quote
// stands for one; an unclosed quote runs to the end of the reply. An empty reply has no
// fields; "a,,b" has three, the middle one empty.
std::vector<std::string> split_fields(std::string_view reply);

// The first line of a reply: the text up to the first line feed or carriage return, the
// ones that lead it skipped.
std::string_view first_line(std::string_view reply);

// The first token of a reply: as first_line, with the blank as a further separator.
std::string_view first_token(std::string_view reply);

// Both answer a view into the reply: a reply that is about to go away is refused.
template <class S>
  requires std::is_same_v<S, std::string>
std::string_view first_line(S&& reply) = delete;
template <class S>
  requires std::is_same_v<S, std::string>
std::string_view first_token(S&& reply) = delete;

// The number at the start of a reply as C's strtod reads it (leading white space skipped,
// trailing text ignored), independent of the locale; none when no number starts there.
std::optional<double> leading_number(std::string_view text);

}  // namespace ioutils
