// zdx identify: connects to the instrument through the server's connection object and
// prints who it is.
#pragma once

#include "command.h"

namespace zdx {

const Command& identify_command();

}  // namespace zdx
