/*
 * Implements SimulatedBus::install. It checks that the bus library file exists and validates the
 * configuration file, whether given or named in QOR_GPIBSIM_CONFIG. It then publishes the file and
 * the library path through process environment variables.
 */
#include "simulated_bus.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>
#include <gpibsim/config.h>

#include "com/hresult.h"
#include "com/process.h"
#include "failure.h"

namespace zdx {

namespace {

std::optional<std::string> configured_file(const std::optional<std::string>& config_file) {
  if (config_file) return config_file;
  // A file passed in wins over the environment; an empty variable counts as unset.
  if (const char* set = std::getenv("QOR_GPIBSIM_CONFIG"); set && *set) return std::string(set);
  return std::nullopt;
}

void validate(const std::string& file) {
  auto loaded = gpibsim::load_config(file);
  if (loaded.ok()) return;
  throw Failure(com::E_INVALIDARG,
                {fmt::format("The simulated bus configuration {} cannot be used.", file), loaded.error});
}

}  // namespace

void SimulatedBus::install(const std::optional<std::string>& config_file) const {
  std::error_code ec;
  if (!std::filesystem::exists(library_, ec))
    throw Failure(com::CO_E_DLLNOTFOUND,
                  {fmt::format("The simulated GPIB bus library {} is missing; build the gpibsim target.", library_)});
  auto file = configured_file(config_file);
  if (file) {
    validate(*file);
    // The configuration is put in the environment only once it has loaded, and before the library
    // path is set.
    check(com::set_process_environment("QOR_GPIBSIM_CONFIG", *file));
  }
  check(com::set_process_environment("QOR_GPIB_LIBRARY", library_.string()));
}

}  // namespace zdx
