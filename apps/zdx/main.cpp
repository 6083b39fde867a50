// zdx: the command line of Tessen ZDX.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "command_table.h"
#include "identify_command.h"
#include "items_command.h"
#include "resources_command.h"
#include "standard_streams.h"

namespace {

std::vector<zdx::Command> commands() { return {zdx::identify_command(), zdx::resources_command(), zdx::items_command()}; }

}  // namespace

int main(int argc, char** argv) {
  // First of all: no file opened from here on may become standard output or error.
  const auto streams = zdx::reserve_standard_streams();
  std::vector<std::string> words(argv + 1, argv + argc);
  zdx::Installation installation{ZDX_VERSION};
  try {
    return zdx::Cli(zdx::CommandTable(commands()), installation, streams.out, streams.err).run(words);
  } catch (...) {
    // Only memory exhaustion while telling a failure can end here: nothing is left to
    // tell, but the status still says it failed.
    return zdx::kFailure;
  }
}
