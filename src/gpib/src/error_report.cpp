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

}  // namespace gpib
