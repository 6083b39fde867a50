// The checked formatter for command-table texts.
//
// Table texts hold printf-style placeholders, but only "%d" (an integer) and "%s" (a text)
// and the literal "%%". Arguments are inserted verbatim: a "%" inside an argument is data.
// Arguments beyond the placeholders are ignored, as printf does (callers format texts
// without placeholders with a channel number and rely on that); anything else is a clean
// failure, never a guess.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace server {

using CommandArg = std::variant<std::int32_t, std::string_view>;

enum class FormatFault {
  none,
  malformed,         // a "%" followed by anything but "d", "s" or "%"
  missing_argument,  // more placeholders than arguments
  wrong_argument,    // "%d" given a text, or "%s" given an integer
  too_long,          // the result exceeds kMaxCommandUnits
};

// A formatted command holds at most 1024 UTF-16 units including the terminator.
inline constexpr std::size_t kMaxCommandUnits = 1023;

struct FormattedCommand {
  std::string text;
  FormatFault fault = FormatFault::none;
  bool ok() const { return fault == FormatFault::none; }
};

FormattedCommand vformat_command(std::string_view format, std::span<const CommandArg> args);

template <class... Args>
FormattedCommand format_command(std::string_view format, const Args&... args) {
  const std::array<CommandArg, sizeof...(Args)> list{CommandArg(args)...};
  return vformat_command(format, list);
}

// The sentence that describes a failed formatting of format, for an error report.
std::string describe_format_fault(FormatFault fault, std::string_view format);

}  // namespace server
