// The error convention of the server's operations, written once.
//
// Every automation entry wraps its body; the body keeps the result variable, which decides
// the returned code when anything throws: E_FAIL before any checked call, the failing
// call's code after a failed one, DISP_E_EXCEPTION when the failure came after successful
// calls. The entry adds "<context> method failed." (or "property failed.") above the
// description and lets no exception out:
//
//   HRESULT CQorConnectObject::Send(const std::string& command) {
//     return entry(error_, "CQorConnectObject::Send", Kind::method, [&](ResultVar& hr) {
//       RequireIO();                               // an internal check: reports and throws
//       hr.check(io_->WriteValue(text(command)));  // keeps the code, throws when it failed
//       if (bad) hr.raise(error_, E_UNEXPECTED, "There is no I/O component loaded.");
//       hr.keep([&] { proxy_.PutResources(r); });  // an internal call: its failure's code
//     });                                          // void body: S_OK; or return a code
//   }
//
// Internal operations that add their own line on the way up use in_context:
//
//   std::string CQorCommandsBase::Query(std::int32_t id) {
//     return in_context(error_, "CQorCommandsBase::Query(Id)", [&] { return PlainText(id); });
//   }
#pragma once

#include <fmt/core.h>

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com/hresult.h"
#include "server/hresulterror.h"
#include "server/qorerrorobject.h"

namespace server {

// call: an exchange whose context names the call itself ("CQorConnectObject::Send(:AUT)"),
// reported as "<context> failed."; bare: the context is the whole line.
enum class Kind { method, property, call, bare };

class ResultVar {
 public:
  ResultVar& operator=(com::HRESULT hr) noexcept {
    hr_ = hr;
    return *this;
  }
  com::HRESULT value() const noexcept { return hr_; }

  // Keeps hr as the result and throws it when it is a failure; the callee has described it.
  com::HRESULT check(com::HRESULT hr) {
    hr_ = hr;
    if (com::failed(hr)) throw HResultError(hr);
    return hr;
  }

  // Runs an internal operation (one that reports and throws HResultError) and keeps the
  // code it fails with, as check keeps a called component's code.
  template <class Body>
  decltype(auto) keep(Body&& body) {
    try {
      return std::invoke(body);
    } catch (const HResultError& e) {
      hr_ = e.hr();
      throw;
    }
  }

  // Makes code the result, reports the text and throws.
  template <class... Args>
  [[noreturn]] void raise(CQorErrorObject& error, com::HRESULT code, fmt::format_string<Args...> format,
                          Args&&... args) {
    hr_ = code;
    error.Raise(code, format, std::forward<Args>(args)...);
  }

 private:
  com::HRESULT hr_ = com::E_FAIL;
};

// Guards an out-parameter of an entry: a caller that passed none gets E_POINTER.
inline void require_out(CQorErrorObject& error, ResultVar& hr, const void* out) {
  if (!out) hr.raise(error, com::E_POINTER, "A required output argument is missing.");
}

// The written-out form: `hr = call(); check(hr);`.
inline void check(const ResultVar& hr) {
  if (com::failed(hr.value())) throw HResultError(hr.value());
}

// Adds "<context> method failed." (or "property failed.", or "failed.") above the thread's description;
// returns the code to hand on (a success code becomes DISP_E_EXCEPTION).
com::HRESULT report_context(CQorErrorObject& error, com::HRESULT hr, std::string_view context,
                            Kind kind) noexcept;

// For a handler of an internal operation: describes the exception being handled (unless it
// is an HResultError, which is described already), adds the context line and throws the code.
[[noreturn]] void rethrow_in_context(CQorErrorObject& error, std::string_view context, Kind kind = Kind::method);

namespace detail {
// The handler of every entry.
com::HRESULT fail_entry(CQorErrorObject& error, const ResultVar& hr, std::string_view context,
                        Kind kind) noexcept;
}  // namespace detail

template <class Body>
com::HRESULT entry(CQorErrorObject& error, std::string_view context, Kind kind, Body&& body) noexcept {
  ResultVar hr;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, ResultVar&>>) {
      std::invoke(body, hr);
      return com::S_OK;
    } else {
      return std::invoke(body, hr);
    }
  } catch (...) {
    return detail::fail_entry(error, hr, context, kind);
  }
}

template <class Body>
decltype(auto) in_context(CQorErrorObject& error, std::string_view context, Body&& body) {
  try {
    return std::invoke(body);
  } catch (...) {
    rethrow_in_context(error, context);
  }
}

}  // namespace server
