/*
 * Keeps the latest error description per thread. `report_error` stores it and returns the code, so
 * callers can write `return report_error(...)`. `take_error_info` empties the slot, while
 * `peek_error_info` leaves it in place.
 */
#include "com/errorinfo.h"

#include <utility>

namespace com {

namespace {
thread_local std::optional<ErrorInfo> t_error;
}

void set_error_info(ErrorInfo info) { t_error = std::move(info); }

std::optional<ErrorInfo> take_error_info() { return std::exchange(t_error, std::nullopt); }

const ErrorInfo* peek_error_info() { return t_error ? &*t_error : nullptr; }

void clear_error_info() { t_error.reset(); }

HRESULT report_error(HRESULT hr, std::string description, std::string source, std::string help_file,
                     std::uint32_t help_context, Guid iid) {
  set_error_info(ErrorInfo{std::move(description), std::move(source), std::move(help_file), help_context, iid});
  return hr;
}

}  // namespace com
