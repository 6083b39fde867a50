// Publishing a failure of an I/O component's operation: the text, the component's source,
// the I/O help file, and the operation's help context and interface. Each component keeps
// its own table of operations and calls these with its row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"

namespace ioutils {

struct OperationHelp {
  std::uint32_t help_context = 0;
  com::Guid iid;
};

com::HRESULT report_operation(std::string_view source, const OperationHelp& op, com::HRESULT hr, std::string text);
// Success passes through; the failure of an inner object called for op is published again
// as op's own, keeping the inner object's description.
com::HRESULT report_inner_operation(std::string_view source, const OperationHelp& op, com::HRESULT hr);

}  // namespace ioutils
