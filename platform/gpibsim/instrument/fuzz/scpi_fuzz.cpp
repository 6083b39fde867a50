// libFuzzer target: the simulated 47310 fed arbitrary program messages, one per input line,
// each followed by reading its reply, as a controller writes and reads. The first byte
// picks the instrument (mode and modules), so that every mode's commands are reached.
#include <gpibsim/instrument.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

gpibsim::InstrumentConfig instrument_for(std::uint8_t choice) {
  static constexpr std::array<std::string_view, 3> kModes{"OSC", "EYE", "TDR"};
  static constexpr std::array<std::string_view, 3> kModules{"47381A", "47354A", gpibsim::kModuleNotPresent};
  gpibsim::InstrumentConfig config;
  config.mode = kModes[choice % 3];
  config.left_module = kModules[(choice / 3) % 2];  // the left slot always holds a module
  config.right_module = kModules[(choice / 6) % 3];
  config.histogram = (choice & 0x80) != 0;
  config.points = 256;
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  gpibsim::Instrument47310 scope(instrument_for(data[0]));
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    scope.write(rest.substr(0, end));
    const std::string reply = scope.take_output();
    // A reply is a response message: terminated by one line feed, or nothing at all.
    if (!reply.empty() && reply.back() != '\n') std::abort();
    if (scope.output_pending()) std::abort();
    (void)scope.status_byte();
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return 0;
}
