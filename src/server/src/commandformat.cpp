/*
 * Expands printf-like command texts that know only %d, %s and %%, taking the arguments in order,
 * and limits the result to kMaxCommandUnits UTF-16 units. A fault yields empty text and its kind,
 * and describe_format_fault turns that kind into a message naming the format.
 */
#include "server/commandformat.h"

#include <fmt/core.h>

#include "utf16units.h"

namespace server {

namespace {

// Appends one argument for the placeholder letter; false when they do not fit each other.
bool append_argument(std::string& out, char placeholder, const CommandArg& arg) {
  // %d accepts only an int32 argument, printed in decimal (2 gives "2"); every other letter that
  // reaches here is s and needs a string_view.
  if (placeholder == 'd') {
    const auto* n = std::get_if<std::int32_t>(&arg);
    if (!n) return false;
    out += std::to_string(*n);
    return true;
  }
  const auto* s = std::get_if<std::string_view>(&arg);
  if (!s) return false;
  out += *s;
  return true;
}

}  // namespace

// Example: ":CHAN%d:DISP " with the single argument 2 gives ":CHAN2:DISP ". Arguments beyond those
// the placeholders take are not read.
FormattedCommand vformat_command(std::string_view format, std::span<const CommandArg> args) {
  FormattedCommand result;
  std::size_t next_arg = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      result.text += format[i];
      continue;
    }
    // A '%' at the very end reads as '\0' and then fails below as malformed; the ++i makes the
    // loop skip the placeholder letter.
    const char placeholder = i + 1 < format.size() ? format[i + 1] : '\0';
    ++i;
    if (placeholder == '%') {
      result.text += '%';
      continue;
    }
    if (placeholder != 'd' && placeholder != 's') return {{}, FormatFault::malformed};
    if (next_arg == args.size()) return {{}, FormatFault::missing_argument};
    // next_arg advances only here, so the nth placeholder other than %% takes args[n - 1].
    if (!append_argument(result.text, placeholder, args[next_arg++])) return {{}, FormatFault::wrong_argument};
    // Stop early: an oversized argument must not grow the text without bound.
    if (result.text.size() > 4 * kMaxCommandUnits) return {{}, FormatFault::too_long};
  }
  // The byte bound in the loop is looser than this one, so for any text that passed it, this count
  // of UTF-16 units decides.
  if (detail::utf16_units(result.text) > kMaxCommandUnits) return {{}, FormatFault::too_long};
  return result;
}

// FormatFault::none falls through to the empty string at the end.
std::string describe_format_fault(FormatFault fault, std::string_view format) {
  switch (fault) {
    case FormatFault::none:
      break;
    case FormatFault::malformed:
      return fmt::format("The command text \"{}\" holds a placeholder other than %d and %s.", format);
    case FormatFault::missing_argument:
      return fmt::format("The command text \"{}\" needs more arguments than were given.", format);
    case FormatFault::wrong_argument:
      return fmt::format("The command text \"{}\" does not fit the type of its arguments.", format);
    case FormatFault::too_long:
      return fmt::format("The command text \"{}\" formats to more than {} characters.", format,
                         kMaxCommandUnits);
  }
  return {};
}

}  // namespace server
