// The texts of the result codes that the instrument appends to a measured value while
// ":MEAS:SEND" is on.
#pragma once

#include <cstdint>
#include <string_view>

namespace server {

// The text of a code; codes outside the table share one text.
std::string_view ResultCodeText(std::int32_t code) noexcept;

}  // namespace server
