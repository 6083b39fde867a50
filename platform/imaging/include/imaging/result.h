// Result codes of the imaging layer. They keep the numbers and texts of the imaging
// library the server was first written against, so that a failure reads the same to its
// clients: 1 for success, a negative number otherwise.
#pragma once

#include <string_view>

#include "com/result.h"

namespace imaging {

enum class Code : int {
  success = 1,
  no_memory = -1,
  invalid_bitmap = -2,
  no_memory_for_buffer = -3,
  seek_failed = -4,
  write_failed = -5,
  file_missing = -6,
  read_failed = -7,
  invalid_file_name = -8,
  invalid_format = -9,
  file_not_found = -10,
  invalid_size = -11,
  sub_type_not_supported = -12,
  invalid_parameter = -13,
  cannot_open = -14,
  unknown_compression = -15,
  not_supported = -16,
  invalid_quality_factor = -21,
};

// The text of a result code; "Undocumented error code." for a number without one.
std::string_view describe(int code);
inline std::string_view describe(Code code) { return describe(static_cast<int>(code)); }

constexpr bool failed(Code code) { return code != Code::success; }

// A value or the code that explains why there is none.
template <class T>
using Expected = com::Result<T, Code>;

// A failure that any Expected takes: return fail(Code::invalid_format);
struct Failure {
  Code code;
  template <class T>
  operator Expected<T>() const {
    return Expected<T>::fail(code);
  }
};
constexpr Failure fail(Code code) { return {code}; }

}  // namespace imaging
