// zdx call PATH [ARG...] and zdx set PATH VALUE: any member of the object model, by name.
#pragma once

#include "command.h"

namespace zdx {

const Command& call_command();
const Command& set_command();

}  // namespace zdx
