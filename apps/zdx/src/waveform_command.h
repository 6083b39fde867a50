// zdx waveform: the acquired traces as a CSV table.
#pragma once

#include "command.h"

namespace zdx {

const Command& waveform_command();

class ServerSession;
struct Settings;
class WaveformTable;

// The trace the settings choose (--channel, --response, else every switched-on channel),
// read through the server's waveform members.
WaveformTable read_waveform(const ServerSession& server, const Settings& settings);

}  // namespace zdx
