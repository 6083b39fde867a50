/*
 * Reports a component operation's failure as rich error info, tagged with the source, the shared
 * help file, and the operation's help context and interface. report_inner_operation returns a
 * success as it came. A failure of an inner call is reported again under the outer operation,
 * keeping the inner description, or the text of hr when the inner call left none.
 */
#include "ioutils/component_report.h"

#include <utility>

#include "com/errorinfo.h"
#include "io/io_ids.h"

namespace ioutils {

com::HRESULT report_operation(std::string_view source, const OperationHelp& op, com::HRESULT hr, std::string text) {
  return com::report_error(hr, std::move(text), std::string(source), std::string(io::kHelpFile), op.help_context, op.iid);
}

com::HRESULT report_inner_operation(std::string_view source, const OperationHelp& op, com::HRESULT hr) {
  if (com::succeeded(hr)) return hr;
  auto inner = com::take_error_info();
  return report_operation(source, op, hr, inner ? std::move(inner->description) : com::hresult_text(hr));
}

}  // namespace ioutils
