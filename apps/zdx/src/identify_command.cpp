#include "identify_command.h"

#include <string_view>

#include "instrument_connection.h"

namespace zdx {

namespace {

void run(const Settings& settings, Output& output) {
  InstrumentConnection instrument(settings);
  output.detail("resource", settings.resource);
  output.field("Manufacturer", "manufacturer", instrument.manufacturer());
  output.field("Model", "model", instrument.model());
  output.field("Serial number", "serial_number", instrument.serial_number());
  output.field("Firmware version", "firmware_version", instrument.firmware_version());
  output.field("Options", "options", instrument.options());
}

constexpr std::string_view kOptions[] = {"resource", "io-progid", "timeout", "detect-device-errors"};

}  // namespace

const Command& identify_command() {
  static const Command command{
      "identify",
      "",
      "connect to the instrument and show who it is",
      "Connects to the instrument and prints its manufacturer, model, serial number,\n"
      "firmware version and installed options, one \"Name: value\" per line.",
      kOptions,
      0,
      0,
      run};
  return command;
}

}  // namespace zdx
