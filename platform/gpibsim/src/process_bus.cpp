#include <gpibsim/process_bus.h>

#include <gpibsim/config.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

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

void build_from_environment(ProcessState& s) {
  s.built = true;
  s.bus.reset();
  s.error.clear();
  ConfigResult config = config_from_environment();
  if (!config.ok()) {
    s.error = fmt::format("QOR_GPIBSIM_CONFIG: {}", config.error);
  } else {
    const char* trace = std::getenv("QOR_GPIBSIM_TRACE");
    try {
      auto bus = std::make_shared<Bus>(config.config, trace ? trace : "");
      if (bus->trace_ok())
        s.bus = std::move(bus);
      else
        s.error = fmt::format("QOR_GPIBSIM_TRACE: cannot open \"{}\" for appending", trace);
    } catch (const std::exception& e) {
      s.error = fmt::format("QOR_GPIBSIM_CONFIG: {}", e.what());
    }
  }
  // The NI calls have no way to carry this text; say it once where a user will see it.
  if (!s.error.empty()) fmt::print(stderr, "gpibsim: {}\n", s.error);
}

}  // namespace

std::shared_ptr<Bus> process_bus() {
  ProcessState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.built) build_from_environment(s);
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
