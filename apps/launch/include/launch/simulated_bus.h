// SimulatedBus: the simulated bus instead of a real one (zdx --sim). Points the GPIB
// component of this process at the simulated bus library built beside the front end, with the configuration the user
// chose, checked before anything connects: a bad file is reported with its reason, rather than as a bus that fails
// every call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace launch {

class SimulatedBus {
 public:
  explicit SimulatedBus(std::filesystem::path library) : library_(std::move(library)) {}

  // config_file: --sim-config; without it $QOR_GPIBSIM_CONFIG, else the built-in bus.
  // Must run before the GPIB component is created; throws Failure.
  void install(const std::optional<std::string>& config_file) const;

 private:
  std::filesystem::path library_;
};

}  // namespace launch
