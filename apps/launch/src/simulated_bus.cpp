#include "launch/simulated_bus.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/hresult.h"
#include "com/process.h"
#include "com/shared_library.h"
#include "launch/failure.h"

namespace launch {

namespace {

// The simulator's own control calls (C linkage): rebuild the bus from the environment as it
// is now, and the reason when that failed.
using ReloadFunction = int (*)();
using ErrorFunction = const char* (*)();

std::optional<std::string> configured_file(const std::optional<std::string>& config_file) {
  if (config_file) return config_file;
  if (const char* set = std::getenv("QOR_GPIBSIM_CONFIG"); set && *set) return std::string(set);
  return std::nullopt;
}

// Opened only here, for the simulated bus: a front end on real hardware does not need the simulator at all.
// The library reads its configuration exactly as the GPIB component's later load of it
// will, so what passes here is what the component gets.
void validate(const std::filesystem::path& library, const std::optional<std::string>& file) {
  std::string reason;
  auto simulator = com::SharedLibrary::open(library.string(), &reason);
  if (!simulator)
    throw Failure(simulator.hr(),
                  {fmt::format("The simulated GPIB bus library {} cannot be loaded.", library), reason});
  auto reload = reinterpret_cast<ReloadFunction>(simulator->symbol("gpibsim_reload"));
  auto error = reinterpret_cast<ErrorFunction>(simulator->symbol("gpibsim_config_error"));
  if (!reload || !error)
    throw Failure(com::CO_E_DLLNOTFOUND,
                  {fmt::format("The library {} is not the simulated GPIB bus (no gpibsim_reload).", library)});
  if (reload() == 0) return;
  throw Failure(com::E_INVALIDARG, {file ? fmt::format("The simulated bus configuration {} cannot be used.", *file)
                                         : std::string("The simulated bus cannot be set up."),
                                    error()});
}

}  // namespace

void SimulatedBus::install(const std::optional<std::string>& config_file) const {
  std::error_code ec;
  if (!std::filesystem::exists(library_, ec))
    throw Failure(com::CO_E_DLLNOTFOUND,
                  {fmt::format("The simulated GPIB bus library {} is missing; build the gpibsim target.", library_)});
  auto file = configured_file(config_file);
  if (file) check(com::set_process_environment("QOR_GPIBSIM_CONFIG", *file));
  validate(library_, file);
  check(com::set_process_environment("QOR_GPIB_LIBRARY", library_.string()));
}

}  // namespace launch
