// Connect strings: "GPIB" board ["::" primary ["::" secondary]] ["::INSTR"], a comma
// standing for "::" (case-insensitive), or a board or device name the library knows.
#pragma once

#include <string_view>

namespace gpib {

struct GpibAddress {
  int board = -1;
  int primary = -1;    // -1: none given
  int secondary = -1;  // -1: none given
};

struct ParsedConnect {
  enum class Kind { Address, Name, Malformed };
  Kind kind = Kind::Name;
  GpibAddress address;
};

// Splits a connect string into board, primary and secondary address. A text that does not
// start with "GPIB" and a board number is a name; a number that does not fit an int is
// malformed.
ParsedConnect parse_connect_string(std::string_view text);
// The shape Connect accepts: at least "GPIB", a board number 0 to 9 right after it (none
// counts as 0), and no address number too long to hold.
bool is_valid_connect_string(std::string_view text);

}  // namespace gpib
