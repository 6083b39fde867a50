// zdx errors: see its help text in errors_command.cpp.
#pragma once

#include "command.h"

namespace zdx {

const Command& errors_command();

}  // namespace zdx
