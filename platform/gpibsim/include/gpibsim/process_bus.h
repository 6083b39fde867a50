// The one bus behind the exported NI-488.2 entry points of this process.
#pragma once

#include <gpibsim/bus.h>

#include <memory>
#include <string>

namespace gpibsim {

// Built on first use from QOR_GPIBSIM_CONFIG (else the default configuration) with the
// trace QOR_GPIBSIM_TRACE names. Null when that configuration is bad: every call then
// fails with EDVR, and the reason is printed once on stderr and kept in
// process_config_error().
[[gnu::visibility("default")]] std::shared_ptr<Bus> process_bus();
[[gnu::visibility("default")]] std::string process_config_error();

// Rebuilds the bus from the environment as it is now; returns the error, empty on success.
// The caller reports it: nothing is printed.
// Descriptors of the old bus become invalid (calls still running finish on it).
[[gnu::visibility("default")]] std::string reload_process_bus();
// Puts a bus built in code behind the entry points.
[[gnu::visibility("default")]] void install_process_bus(std::shared_ptr<Bus> bus);

}  // namespace gpibsim
