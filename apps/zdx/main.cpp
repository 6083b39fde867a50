// zdx: the command line of Tessen ZDX.
#include <cstdio>
#include <string>
#include <vector>

#include "call_command.h"
#include "cli.h"
#include "command_table.h"
#include "demo_command.h"
#include "errors_command.h"
#include "identify_command.h"
#include "items_command.h"
#include "resources_command.h"
#include "screen_command.h"
#include "selftest_command.h"
#include "setup_command.h"
#include "sim_command.h"
#include "standard_streams.h"
#include "transfer_command.h"
#include "waveform_command.h"

namespace {

// One row per command, in the order help lists them.
std::vector<zdx::Command> commands() {
  return {
      zdx::demo_command(),      zdx::identify_command(), zdx::call_command(),     zdx::set_command(),
      zdx::resources_command(), zdx::waveform_command(), zdx::screen_command(),   zdx::setup_command(),
      zdx::transfer_command(),  zdx::errors_command(),   zdx::selftest_command(), zdx::items_command(),
      zdx::sim_command(),
  };
}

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
