#include "server/entry.h"

#include <exception>
#include <new>

namespace server {

namespace {

struct Handled {
  com::HRESULT hr;
  bool out_of_memory;
};

// Exceptions that did not come from a report get a line of their own first, so the
// description never ends in a stale text from an earlier, unrelated report.
Handled describe_current_exception(CQorErrorObject& error) noexcept {
  try {
    throw;
  } catch (const HResultError& e) {
    return {e.hr(), false};
  } catch (const std::bad_alloc&) {
    return {error.ReportError(com::E_OUTOFMEMORY, 0, "Out of memory."), true};
  } catch (const std::exception& e) {
    return {error.ReportError(com::E_FAIL, 0, "{}", e.what()), false};
  } catch (...) {
    return {error.ReportError(com::E_FAIL, 0, "An unexpected exception occurred."), false};
  }
}

}  // namespace

com::HRESULT report_context(CQorErrorObject& error, com::HRESULT hr, std::string_view context,
                            Kind kind) noexcept {
  switch (kind) {
    case Kind::property: return error.ReportException(hr, 0, "{} property failed.", context);
    case Kind::call: return error.ReportException(hr, 0, "{} failed.", context);
    case Kind::bare: return error.ReportException(hr, 0, "{}", context);
    case Kind::method: break;
  }
  return error.ReportException(hr, 0, "{} method failed.", context);
}

void rethrow_in_context(CQorErrorObject& error, std::string_view context, Kind kind) {
  auto handled = describe_current_exception(error);
  throw HResultError(report_context(error, handled.hr, context, kind));
}

namespace detail {

com::HRESULT fail_entry(CQorErrorObject& error, const ResultVar& hr, std::string_view context,
                        Kind kind) noexcept {
  auto handled = describe_current_exception(error);
  // Memory exhaustion is named as such: the result variable would call it a failure of the
  // last checked call, or an exception after successful ones.
  return report_context(error, handled.out_of_memory ? com::E_OUTOFMEMORY : hr.value(), context, kind);
}

}  // namespace detail

}  // namespace server
