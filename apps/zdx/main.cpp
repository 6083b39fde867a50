// zdx: the command line of Tessen ZDX.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "command_table.h"
#include "gpib/qor_ni488_ids.h"
#include "identify_command.h"
#include "items_command.h"
#include "resources_command.h"
#include "sim_command.h"
#include "standard_streams.h"

namespace {

// The component libraries zdx registers for itself when the registry does not name them.
std::vector<zdx::SiblingLibrary> components() {
  return {{ZDX_GPIB_COMPONENT_FILE, gpib::kProgID}, {ZDX_SOCKET_COMPONENT_FILE, io::kQorIOSocketProgID}};
}

std::vector<zdx::Command> commands() { return {zdx::identify_command(), zdx::resources_command(), zdx::items_command(), zdx::sim_command()}; }

}  // namespace

int main(int argc, char** argv) {
  // First of all: no file opened from here on may become standard output or error.
  const auto streams = zdx::reserve_standard_streams();
  std::vector<std::string> words(argv + 1, argv + argc);
  auto siblings = components();
  zdx::Installation installation{siblings, ZDX_GPIBSIM_FILE, ZDX_VERSION};
  try {
    return zdx::Cli(zdx::CommandTable(commands()), installation, streams.out, streams.err).run(words);
  } catch (...) {
    // Only memory exhaustion while telling a failure can end here: nothing is left to
    // tell, but the status still says it failed.
    return zdx::kFailure;
  }
}
