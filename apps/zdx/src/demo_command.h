// zdx demo: see its help text in demo_command.cpp.
#pragma once

#include "command.h"

namespace zdx {

const Command& demo_command();

}  // namespace zdx
