// Shapes of the 47310's response data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "measurement_engine.h"

namespace gpibsim::detail {

// NR3 with enough digits for the time axis and scaling factors ("2.441406250000E-12").
std::string nr3(double value);
// A measured value: "1.500000E-01", the no-data value as "9.99999E+37", and with result
// codes on the code after a comma ("1.500000E-01,0").
std::string measurement_reply(const Measurement& m, bool with_code);
// "#<n><len>": the header of a definite-length block of length bytes.
std::string block_header(std::size_t length);
// "#<n><len><bytes>".
std::string definite_block(std::string_view bytes);
std::string_view on_off(bool on);  // "ON", "OFF"
std::string_view one_zero(bool on);  // "1", "0"

}  // namespace gpibsim::detail
