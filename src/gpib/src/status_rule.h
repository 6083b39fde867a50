// The status rule: after a library call the status word decides success, and the library's
// error number gives the text and tells a timeout from every other failure.
#pragma once

#include <string_view>

#include "ni488_library.h"
#include "outcome.h"

namespace gpib {

inline constexpr std::string_view kNoError = "No Error occurred.";

// The text for a library error number.
std::string_view error_text(int error_number);
// Success when the error bit is clear; else IO_E_TIMEOUT for the abort error (a timeout)
// and IO_E_FAILED for every other number, with the number's text.
Outcome check_status(const LibraryStatus& status);

}  // namespace gpib
