// The network front's C entry points, for programs that load the library at run time
// (zdx sim serve): the bus the environment describes, served until stopped.
#include <gpibsim/ni488.h>

#include <gpibsim/config.h>
#include <gpibsim/network_front.h>

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace gpibsim {
namespace {

// A front and the text of its listing, which a caller reads as a C string.
struct ServedFront {
  std::unique_ptr<NetworkFront> front;
  std::string listing;
};

// The reason of the last failed start; a process starts its front once, so one text
// serves (no thread-local storage in a library that may be unloaded again).
std::string g_serve_error;

}  // namespace
}  // namespace gpibsim

void* gpibsim_serve_start(const char* host, int first_port) {
  using namespace gpibsim;
  try {
    g_serve_error.clear();
    ConfigResult config = config_from_environment();
    if (!config.ok()) {
      g_serve_error = fmt::format("QOR_GPIBSIM_CONFIG: {}", config.error);
      return nullptr;
    }
    const char* trace = std::getenv("QOR_GPIBSIM_TRACE");
    auto served = std::make_unique<ServedFront>();
    served->front = NetworkFront::start(config.config, trace ? trace : "", host ? host : "127.0.0.1", first_port,
                                        &g_serve_error);
    if (!served->front) return nullptr;
    for (const ServedInstrument& instrument : served->front->instruments())
      served->listing += fmt::format("{} {} {}\n", instrument.device, instrument.model, instrument.port);
    return served.release();
  } catch (const std::exception& e) {
    g_serve_error = fmt::format("the network front cannot be started: {}", e.what());
  } catch (...) {
    g_serve_error = "the network front cannot be started";
  }
  return nullptr;
}

const char* gpibsim_serve_error(void) { return gpibsim::g_serve_error.c_str(); }

const char* gpibsim_serve_listing(void* front) {
  return front ? static_cast<gpibsim::ServedFront*>(front)->listing.c_str() : "";
}

void gpibsim_serve_stop(void* front) { delete static_cast<gpibsim::ServedFront*>(front); }
