// zdx screen: see its help text in screen_command.cpp.
#pragma once

#include "command.h"

namespace zdx {

const Command& screen_command();

}  // namespace zdx
