// How a value travels to the instrument in a formatted write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/result.h"
#include "com/variant.h"

namespace ioutils {

// The bytes of value:
//   text              as it stands
//   empty             nothing
//   boolean           "1" or "0"
//   integers          decimal ("-42")
//   float, double     the automation number form ("0.00123", "1E+20"), which SCPI parses
//   date              the automation date text
//   byte array        a definite-length block of its bytes
//   other 1-D arrays  their elements formatted as above, joined by ","
// Null, errors, objects and two-dimensional arrays fail with DISP_E_TYPEMISMATCH;
// *why (if given) receives a description.
com::Result<std::vector<std::uint8_t>> format_value(const com::Variant& value, std::string* why = nullptr);

}  // namespace ioutils
