// The arguments of zdx call and set: words of the command line turned into the values an
// automation client passes.
//
// Without type information a client cannot see what a parameter takes, so each word is
// passed as the value it plainly is, and the member's dispatch converts it by the OLE
// Automation rules (text to number, number to text, "True"/"False" to booleans):
//
//   True, False (any case)     a boolean
//   "text" or 'text'           the text between the quotes, always as text
//   -3, 42                     a 32-bit integer, when the word is its own decimal form
//   2.5, 1e-09                 a double, when the word is the number's shortest form
//   anything else              text, as typed ("007", "1e-9", "TIME", "CHAN1")
//
// A number is passed as a number only when converting it back to text gives the very
// word, so that a member taking text always receives what was typed.
#pragma once

#include <string_view>

#include "com/variant.h"

namespace zdx {

com::Variant argument_value(std::string_view word);

}  // namespace zdx
