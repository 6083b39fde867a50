/*
 * Reads the connected instrument's identity through the server session and writes each part as a
 * labelled field with a JSON key. report_identity is shared with the demo, which uses the
 * instrument mode it returns to choose its readings. texts_of turns the server's options array
 * into distinct strings.
 */
#include "identify_command.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "option_table.h"
#include "server_session.h"

namespace zdx {

namespace {

// A value that is not an array yields an empty list. Otherwise the first dimension is walked from
// its lower to its upper bound inclusive. A failed element fetch passes its code into the Failure,
// and duplicates keep their first position.
std::vector<std::string> texts_of(const com::Variant& value) {
  std::vector<std::string> texts;
  const auto* array = value.deref().array_if();
  if (!array) return texts;
  for (std::int32_t i = array->lower(0); i <= array->upper(0); ++i) {
    auto element = array->get({i});
    auto text = element ? element->to_text() : com::Result<std::string>::fail(element.hr());
    if (!text) throw launch::Failure(text.hr(), {"The server returned an option that is not text."});
    // The models table lists an option once per keyword record, and two records (GPIB and
    // HPIB) share one option: a user asked which options are installed, each counts once.
    if (std::find(texts.begin(), texts.end(), *text) == texts.end()) texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace

std::int32_t report_identity(const ServerSession& server, Output& output) {
  output.field("Manufacturer", "manufacturer", server.text("Utilities.InstrumentManufacturer"));
  output.field("Model", "model", server.text("Utilities.InstrumentModel"));
  output.field("Serial number", "serial_number", server.text("Utilities.InstrumentSerialNumber"));
  output.field("Firmware version", "firmware_version", server.text("Utilities.InstrumentFirmwareVersion"));
  output.field("Options", "options", texts_of(server.value("Utilities.InstrumentOptions")));
  output.field(
      "Modules", "modules",
      std::vector<std::string>{server.text("Utilities.LeftModuleModel"), server.text("Utilities.RightModuleModel")});
  // The mode must convert to a 4-byte integer. It is printed by name, but the number itself is
  // returned so the caller can match it against the mode enumeration.
  auto mode = server.value("GetInstrumentMode").to_i4();
  if (!mode) throw launch::Failure(mode.hr(), {"The server returned an instrument mode that is not a number."});
  output.field("Mode", "mode", instrument_mode_name(*mode));
  return *mode;
}

namespace {

// Prints the resource as a detail before the identity fields.
void run(const Settings& settings, Output& output) {
  ServerSession server(settings);
  output.detail("resource", settings.resource);
  report_identity(server, output);
}

}  // namespace

const Command& identify_command() {
  static const Command command{"identify",
                               "",
                               "connect to the instrument and show who it is",
                               "Connects to the instrument and prints its manufacturer, model, serial number,\n"
                               "firmware version, installed options, the models of its left and right plug-in\n"
                               "modules and its mode (osc, eye or tdr), one \"Name: value\" per line.",
                               kConnectionOptions,
                               0,
                               0,
                               run};
  return command;
}

}  // namespace zdx
