// Publishing a failure of the socket component for one of its operations.
#pragma once

#include <string>
#include <string_view>

#include "com/hresult.h"
#include "iosocket/qor_io_socket_ids.h"
#include "operations.h"

namespace iosocket {

inline constexpr std::string_view kSource = kProgIDVersioned;

com::HRESULT report(Op op, com::HRESULT hr, std::string text);
// Success passes through; a failure already published by an inner step (the session, the
// network layer, the formatted-I/O helper) is published again as op's own.
com::HRESULT report_inner(Op op, com::HRESULT hr);

}  // namespace iosocket
