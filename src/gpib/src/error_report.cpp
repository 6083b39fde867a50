/*
 * Publishes the component's failures through ioutils under the component's source name, with the
 * help context and interface looked up in the operations table. Successful outcomes pass through
 * unpublished.
 */
#include "error_report.h"

#include <utility>

#include "ioutils/component_report.h"

namespace gpib {
namespace {

// Turns the operation's table row into the help pair that ioutils expects.
ioutils::OperationHelp help_of(Op op) {
  const OperationInfo& info = operation_info(op);
  return {info.help_context, info.iid};
}

}  // namespace

com::HRESULT report(Op op, com::HRESULT hr, std::string text) {
  return ioutils::report_operation(kSource, help_of(op), hr, std::move(text));
}

com::HRESULT report(Op op, Outcome outcome) {
  if (outcome.ok()) return outcome.hr;
  return report(op, outcome.hr, std::move(outcome.text));
}

com::HRESULT report_inner(Op op, com::HRESULT hr) { return ioutils::report_inner_operation(kSource, help_of(op), hr); }

}  // namespace gpib
