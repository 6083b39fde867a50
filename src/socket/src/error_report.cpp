/*
 * Looks up op's help context and interface in kOperations by its enum value, and hands both to the
 * shared component reporter.
 */
#include "error_report.h"

#include <utility>

#include "ioutils/component_report.h"

namespace iosocket {

com::HRESULT report(Op op, com::HRESULT hr, std::string text) {
  return ioutils::report_operation(kSource, kOperations[static_cast<std::size_t>(op)].help, hr, std::move(text));
}

com::HRESULT report_inner(Op op, com::HRESULT hr) {
  return ioutils::report_inner_operation(kSource, kOperations[static_cast<std::size_t>(op)].help, hr);
}

}  // namespace iosocket
