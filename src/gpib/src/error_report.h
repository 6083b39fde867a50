// Publishing a failure of the component: the text, the component's source and help file,
// and the operation's help context and interface.
#pragma once

#include <string>
#include <string_view>

#include "com/hresult.h"
#include "gpib/qor_ni488_ids.h"
#include "io/io_ids.h"
#include "operations.h"
#include "outcome.h"

namespace gpib {

inline constexpr std::string_view kSource = gpib::kProgIDVersioned;

com::HRESULT report(Op op, com::HRESULT hr, std::string text);
// Success passes through; a failure is published for op.
com::HRESULT report(Op op, Outcome outcome);
// Success passes through; the failure of an inner object called for op is published again
// as op's own, keeping the inner object's description.
com::HRESULT report_inner(Op op, com::HRESULT hr);

}  // namespace gpib
