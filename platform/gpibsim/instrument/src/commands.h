// The header groups of the 47310, each registered by its own function.
#pragma once

#include <vector>

#include "command_table.h"

namespace gpibsim::detail {

std::vector<CommandRow> common_commands();       // *IDN?, *ESR?, *SAV ...
std::vector<CommandRow> system_commands();       // :SYST, :ACQ, :TIM, run control, modules
std::vector<CommandRow> channel_commands();      // :CHAN, :TDR
std::vector<CommandRow> waveform_commands();     // :WAV, :DISP
std::vector<CommandRow> measure_commands();      // :MEAS
std::vector<CommandRow> analysis_commands();     // :HIST, :MTES, :MARK

// Every header the 47310 knows.
std::vector<CommandRow> instrument_commands();

}  // namespace gpibsim::detail
