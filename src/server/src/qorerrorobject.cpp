#include "server/qorerrorobject.h"

#include <iterator>
#include <new>

#include "com/errorinfo.h"
#include "utf16units.h"

namespace server {

namespace {

// A UTF-8 character takes at most 3 bytes per UTF-16 unit, so this many bytes always hold
// the longest allowed report; formatting stops there instead of building a huge text.
constexpr std::size_t kMaxReportBytes = 3 * CQorErrorObject::kMaxReportUnits + 3;

std::string format_report(fmt::string_view format, fmt::format_args args) {
  std::string text;
  fmt::vformat_to_n(std::back_inserter(text), kMaxReportBytes, format, args);
  text.resize(detail::utf16_prefix(text, CQorErrorObject::kMaxReportUnits));
  return text;
}

// The report of a report that failed; creating it may fail too, and the code still returns.
void publish_own_failure(const char* text) noexcept {
  try {
    com::set_error_info(com::ErrorInfo{text, {}, {}, 0, {}});
  } catch (...) {
  }
}

com::HRESULT reported_code(com::HRESULT hr) { return hr == com::S_OK ? com::DISP_E_EXCEPTION : hr; }

}  // namespace

CQorErrorObject::CQorErrorObject(std::string source) : source_(std::move(source)) {}

void CQorErrorObject::SetSource(std::string source) { source_ = std::move(source); }

com::HRESULT CQorErrorObject::Publish(com::HRESULT hr, long helpContext, std::string description) const {
  com::set_error_info(com::ErrorInfo{std::move(description), source_, help_file_.value_or(std::string{}),
                                     static_cast<std::uint32_t>(helpContext), com::kNullGuid});
  return reported_code(hr);
}

com::HRESULT CQorErrorObject::VReportError(com::HRESULT hr, long helpContext, fmt::string_view format,
                                           fmt::format_args args) noexcept {
  try {
    return Publish(hr, helpContext, format_report(format, args));
  } catch (...) {
    // The caller's code is what the client must see; only the description is lost.
    publish_own_failure("CQorErrorObject::ReportError(HRESULT,long,BSTR,...) failed!");
    return reported_code(hr);
  }
}

com::HRESULT CQorErrorObject::VReportException(com::HRESULT hr, long helpContext, fmt::string_view format,
                                               fmt::format_args args) noexcept {
  try {
    auto text = format_report(format, args);
    // Earlier lines are kept whole: the limit is per report, and the cause must not be lost.
    if (auto earlier = com::take_error_info(); earlier && !earlier->description.empty()) {
      text += '\n';
      text += earlier->description;
    }
    return Publish(hr, helpContext, std::move(text));
  } catch (...) {
    publish_own_failure("CQorErrorObject::ReportException(HRESULT,long,BSTR,...) failed!");
    return reported_code(hr);
  }
}

std::string CQorErrorObject::HelpFile() const {
  try {
    return help_file_.value_or(std::string{});
  } catch (const std::bad_alloc&) {
    publish_own_failure("CQorErrorObject::HelpFile() failed!");
    throw HResultError(com::E_OUTOFMEMORY);
  }
}

void CQorErrorObject::PutHelpFile(std::optional<std::string> name) {
  // The argument is already the caller's copy, so replacing it cannot fail half-way.
  help_file_ = std::move(name);
}

}  // namespace server
