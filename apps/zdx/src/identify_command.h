// zdx identify: connects to the instrument through the server and prints who it is: the
// identity, the installed options, the plug-in modules and the instrument mode.
#pragma once

#include <cstdint>

#include "command.h"

namespace zdx {

const Command& identify_command();

class ServerSession;
class Output;

// The identity, options, modules and mode of the connected instrument, as identify prints
// them; returns the instrument mode.
std::int32_t report_identity(const ServerSession& server, Output& output);

}  // namespace zdx
