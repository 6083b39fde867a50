// zdx resources [EXPR]: the instruments that listen on the GPIB boards, found by the I/O
// component's own search.
#pragma once

#include "command.h"

namespace zdx {

const Command& resources_command();

}  // namespace zdx
