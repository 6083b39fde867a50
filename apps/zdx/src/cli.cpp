#include "cli.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "launch/failure.h"
#include "launch/launch.h"
#include "option_parser.h"
#include "usage_error.h"

namespace zdx {

namespace {

struct Hint {
  std::string_view line;  // the start of a description line, as the system words it
  std::string_view hint;
};

// Failures whose cure is not in their description; the first that matches is given, so a
// more specific line comes before a line that accompanies it.
constexpr Hint kHints[] = {
    {"The GPIB library \"",
     "the GPIB library was found but incomplete: it lacks an entry point the GPIB component calls; "
     "set QOR_GPIB_LIBRARY to a complete NI-488.2 or Linux GPIB library, or run with --sim to use the "
     "simulated bus built with zdx."},
    {"Could not load NI-488.2 Library.",
     "no NI-488.2 library was found (QOR_GPIB_LIBRARY, else libgpib.so.0); "
     "run with --sim to use the simulated bus built with zdx."},
};

void add_hint(launch::Failure& failure, const Settings& settings) {
  if (settings.sim) return;
  for (const auto& h : kHints)
    if (failure.mentions(h.line)) return failure.set_hint(std::string(h.hint));
}

// Before parsing, so that a usage error is reported in the form the user asked for.
bool asks_for_json(std::span<const std::string> words) {
  auto end = std::find(words.begin(), words.end(), "--");
  return std::find(words.begin(), end, "--json") != end;
}

}  // namespace

Settings Cli::parse(std::span<const std::string> words) const {
  Settings defaults;
  if (const char* resource = std::getenv("QOR_RESOURCE"); resource && *resource) defaults.resource = resource;
  return OptionParser(std::move(defaults)).parse(words);
}

int Cli::run(std::span<const std::string> words) {
  Output output(asks_for_json(words), out_, err_);
  const int status = dispatch(words, output);
  // A result that did not arrive is a failure; a run that failed already keeps its status.
  if (!output.settle() && status == kSuccess) return kFailure;
  return status;
}

int Cli::dispatch(std::span<const std::string> words, Output& output) {
  Settings settings;
  try {
    settings = parse(words);
    return answer(settings, output);
  } catch (const UsageError& e) {
    if (!e.command().empty()) output.set_command(e.command());
    output.usage_error(e, usage_for(e.command()));
    return kUsage;
  } catch (launch::Failure& f) {
    add_hint(f, settings);
    output.failure(f);
    return kFailure;
  } catch (const std::bad_alloc&) {
    output.failure(launch::Failure(com::E_OUTOFMEMORY, {"Out of memory."}));
    return kFailure;
  } catch (const std::exception& e) {
    output.failure(launch::Failure(com::E_FAIL, {e.what()}));
    return kFailure;
  }
}

int Cli::answer(const Settings& settings, Output& output) {
  if (settings.version) {
    output.field("zdx", "version", std::string(installation_.version));
    if (!output.json()) output.text(fmt::format("zdx {}\n", installation_.version));
    else output.finish();
    return kSuccess;
  }
  if (settings.command.empty()) {
    if (!settings.help) throw UsageError("no command given");
    output.text(commands_.help());
    return kSuccess;
  }
  const auto& command = commands_.find(settings.command);
  output.set_command(command.name);
  if (settings.help) {
    output.text(commands_.help(command));
    return kSuccess;
  }
  commands_.check(command, settings);
  if (settings.sim_config && !settings.sim)
    throw UsageError("--sim-config applies to the simulated bus; add --sim", settings.command);
  launch::prepare(launch::program_installation(), {settings.sim, settings.sim_config});
  command.run(settings, output);
  output.finish();
  return kSuccess;
}

std::string Cli::usage_for(const std::string& command) const {
  if (const auto* known = commands_.lookup(command))
    return commands_.usage(*known) + fmt::format("Run \"zdx {} --help\" for its options.\n", command);
  return commands_.usage() + "Run \"zdx --help\" for the commands.\n";
}

}  // namespace zdx
