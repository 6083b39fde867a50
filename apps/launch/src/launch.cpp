#include "launch/launch.h"

#include "com/errorinfo.h"
#include "com/process.h"
#include "gpib/qor_ni488_ids.h"
#include "launch/failure.h"
#include "launch/simulated_bus.h"

namespace launch {

namespace {

// File names of the build's targets, given by CMake; a library this build does not make
// (the server before it exists) is left out.
constexpr SiblingLibrary kComponents[] = {
    {LAUNCH_GPIB_COMPONENT_FILE, gpib::kProgID},
#ifdef LAUNCH_SERVER_FILE
    {LAUNCH_SERVER_FILE, kServerProgID},
#endif
};

}  // namespace

std::span<const SiblingLibrary> component_libraries() { return kComponents; }

std::string_view simulated_bus_library() { return LAUNCH_GPIBSIM_FILE; }

std::filesystem::path program_installation() {
  auto folder = com::executable_folder();
  if (!folder) throw Failure::from_error_info(folder.hr());
  return folder->parent_path();
}

void prepare(const std::filesystem::path& installation, const LaunchOptions& options) {
  RegistrationBootstrap bootstrap(installation);
  bootstrap.choose_registry();
  if (options.sim) SimulatedBus(bootstrap.library_folder() / simulated_bus_library()).install(options.sim_config);
  bootstrap.register_siblings(component_libraries());
  com::clear_error_info();
}

}  // namespace launch
