// libFuzzer target: any text as the bus configuration. Loading never throws, crashes or
// runs out of stack; it yields a configuration or a reason, and a configuration it accepts
// builds a bus.
#include <gpibsim/bus.h>
#include <gpibsim/config.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  gpibsim::ConfigResult result = gpibsim::parse_config(text);
  if (result.ok() == !result.error.empty()) std::abort();
  if (result.ok()) gpibsim::Bus bus(result.config);
  return 0;
}
