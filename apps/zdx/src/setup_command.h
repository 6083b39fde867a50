// zdx setup: see its help text in setup_command.cpp.
#pragma once

#include "command.h"

namespace zdx {

const Command& setup_command();

}  // namespace zdx
