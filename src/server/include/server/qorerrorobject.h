// CQorErrorObject: builds the layered error descriptions that every server class publishes.
//
// The messages are written as fmt formats at the call site; the text they produce is the
// system's message:
//
//   return error_.ReportError(E_UNEXPECTED, 0, "The specified channel ({}) is not enabled.", key);
//   error_.Raise(E_FAIL, "Instrument command was not found ({}, {}).", count, link);   // throws
//
// A message held at run time (a resource text) goes through fmt::runtime(text).
#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "com/hresult.h"
#include "server/hresulterror.h"

namespace server {

class CQorErrorObject {
 public:
  // One report's own text holds at most 2048 UTF-16 units including the terminator; longer
  // texts are cut at a character boundary.
  static constexpr std::size_t kMaxReportUnits = 2047;

  // source: the ProgID of the automation class on whose behalf this object reports.
  explicit CQorErrorObject(std::string source = {});

  void SetSource(std::string source);
  const std::string& Source() const noexcept { return source_; }

  // Publishes the formatted text as the thread's error information and returns hr; a
  // success code comes back as DISP_E_EXCEPTION, so a report never reads as success.
  template <class... Args>
  com::HRESULT ReportError(com::HRESULT hr, long helpContext, fmt::format_string<Args...> format,
                           Args&&... args) noexcept {
    return VReportError(hr, helpContext, format, fmt::make_format_args(args...));
  }

  // As ReportError, but the thread's earlier description (if any) stays below the new line.
  template <class... Args>
  com::HRESULT ReportException(com::HRESULT hr, long helpContext, fmt::format_string<Args...> format,
                               Args&&... args) noexcept {
    return VReportException(hr, helpContext, format, fmt::make_format_args(args...));
  }

  // Report and throw: the internal operations' way to fail.
  template <class... Args>
  [[noreturn]] void Raise(com::HRESULT hr, fmt::format_string<Args...> format, Args&&... args) {
    throw HResultError(ReportError(hr, 0, format, std::forward<Args>(args)...));
  }

  com::HRESULT VReportError(com::HRESULT hr, long helpContext, fmt::string_view format,
                            fmt::format_args args) noexcept;
  com::HRESULT VReportException(com::HRESULT hr, long helpContext, fmt::string_view format,
                                fmt::format_args args) noexcept;

  // A copy of the help file name; empty when none is installed.
  std::string HelpFile() const;
  // Installs the help file name; an absent name unsets it.
  void PutHelpFile(std::optional<std::string> name);

 private:
  com::HRESULT Publish(com::HRESULT hr, long helpContext, std::string description) const;

  std::string source_;
  std::optional<std::string> help_file_;
};

}  // namespace server
