#include "error_report.h"

#include <utility>

#include "com/errorinfo.h"

namespace gpib {

com::HRESULT report(Op op, com::HRESULT hr, std::string text) {
  const OperationInfo& info = operation_info(op);
  return com::report_error(hr, std::move(text), std::string(kSource), std::string(io::kHelpFile), info.help_context, info.iid);
}

com::HRESULT report(Op op, Outcome outcome) {
  if (outcome.ok()) return outcome.hr;
  return report(op, outcome.hr, std::move(outcome.text));
}

com::HRESULT report_inner(Op op, com::HRESULT hr) {
  if (com::succeeded(hr)) return hr;
  auto inner = com::take_error_info();
  return report(op, hr, inner ? std::move(inner->description) : com::hresult_text(hr));
}

}  // namespace gpib
