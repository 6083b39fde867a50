// Splits a program message into program message units: header, query mark, arguments.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "scpi_error.h"

namespace gpibsim::detail {

struct ProgramUnit {
  bool common = false;    // "*IDN?" and the other IEEE 488.2 common commands
  bool absolute = false;  // the header began with ':'
  bool query = false;
  std::vector<std::string_view> mnemonics;  // header parts between ':', query mark removed
  std::vector<std::string_view> arguments;  // blank-trimmed, in order
  // Set when the unit cannot be understood (bad header, block shorter than it says); the
  // message is abandoned at this unit.
  std::optional<ScpiCode> error;
};

class ScpiParser {
 public:
  // Views point into message, which must outlive the result. Empty units (";;", blanks)
  // are dropped. Separators inside quoted strings and definite-length blocks do not count.
  static std::vector<ProgramUnit> parse(std::string_view message);

 private:
  static ProgramUnit parse_unit(std::string_view text);
  static std::optional<ScpiCode> split_header(std::string_view header, ProgramUnit& unit);
  static std::optional<ScpiCode> split_arguments(std::string_view text, ProgramUnit& unit);
};

// Length of the definite-length block that starts at text[0] ("#<n><len><bytes>"), or
// nothing when the header is malformed or the bytes fall short of its length.
std::optional<std::size_t> definite_block_size(std::string_view text);

}  // namespace gpibsim::detail
