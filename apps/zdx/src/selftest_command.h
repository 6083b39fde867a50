// zdx selftest: see its help text in selftest_command.cpp.
#pragma once

#include "command.h"

namespace zdx {

const Command& selftest_command();

}  // namespace zdx
