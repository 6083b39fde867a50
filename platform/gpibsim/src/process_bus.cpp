#include <gpibsim/process_bus.h>

#include <gpibsim/config.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace gpibsim {
namespace {

struct ProcessState {
  std::mutex mutex;
  bool built = false;
  std::shared_ptr<Bus> bus;
  std::string error;
};

ProcessState& state() {
  static ProcessState instance;
  return instance;
}

// Any failure, also one nobody foresaw, leaves a reason behind: a bus that is missing
// without one would fail every call with EDVR and nothing to say why.
std::string bus_from_environment(std::shared_ptr<Bus>& bus) {
  try {
    ConfigResult config = config_from_environment();
    if (!config.ok()) return fmt::format("QOR_GPIBSIM_CONFIG: {}", config.error);
    const char* trace = std::getenv("QOR_GPIBSIM_TRACE");
    auto built = std::make_shared<Bus>(config.config, trace ? trace : "");
    if (std::string error = built->trace_error(); !error.empty()) return fmt::format("QOR_GPIBSIM_TRACE: {}", error);
    bus = std::move(built);
    return {};
  } catch (const std::exception& e) {
    return fmt::format("the simulated bus cannot be built: {}", e.what());
  } catch (...) {
    return "the simulated bus cannot be built";
  }
}

void build_from_environment(ProcessState& s) {
  s.bus.reset();
  s.error = bus_from_environment(s.bus);
  s.built = true;
}

}  // namespace

std::shared_ptr<Bus> process_bus() {
  ProcessState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.built) {
    build_from_environment(s);
    // The NI calls have no way to carry this text; say it once where a user will see it.
    // A reload reports to its caller instead.
    if (!s.error.empty()) fmt::print(stderr, "gpibsim: {}\n", s.error);
  }
  return s.bus;
}

std::string process_config_error() {
  ProcessState& s = state();
  std::lock_guard lock(s.mutex);
  return s.error;
}

std::string reload_process_bus() {
  ProcessState& s = state();
  std::lock_guard lock(s.mutex);
  build_from_environment(s);
  return s.error;
}

void install_process_bus(std::shared_ptr<Bus> bus) {
  ProcessState& s = state();
  std::lock_guard lock(s.mutex);
  s.built = true;
  s.bus = std::move(bus);
  s.error = s.bus ? "" : "no bus installed";
}

}  // namespace gpibsim
