#include "instrument_connection.h"

#include <algorithm>

#include "com/variant.h"
#include "failure.h"

namespace zdx {

namespace {

std::vector<std::string> texts_of(const com::Variant& value) {
  std::vector<std::string> texts;
  const auto* array = value.deref().array_if();
  if (!array) return texts;
  for (std::int32_t i = array->lower(0); i <= array->upper(0); ++i) {
    auto element = array->get({i});
    if (!element) throw Failure::from_error_info(element.hr());
    auto text = element->to_text();
    if (!text) throw Failure(text.hr(), {"The server returned an option that is not text."});
    // The models table lists an option once per keyword record, and two records (GPIB and
    // HPIB) share one option: a user asked which options are installed, each counts once.
    if (std::find(texts.begin(), texts.end(), *text) == texts.end()) texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace

InstrumentConnection::InstrumentConnection(const Settings& settings) {
  connection_.PutCommands(&commands_);
  check(connection_.CreateIO(settings.resource, settings.io_prog_id));
  if (settings.timeout_ms) check(connection_.put_Timeout(*settings.timeout_ms));
  check(connection_.put_DetectDeviceErrors(com::to_variant_bool(settings.detect_device_errors)));
  std::string model;
  check(connection_.ConnectInstrument(&model));
}

std::string InstrumentConnection::text(Getter getter) {
  std::string value;
  check((connection_.*getter)(&value));
  return value;
}

std::string InstrumentConnection::manufacturer() {
  return text(&server::CQorConnectObject::get_InstrumentManufacturer);
}
std::string InstrumentConnection::model() { return text(&server::CQorConnectObject::get_InstrumentModel); }
std::string InstrumentConnection::serial_number() {
  return text(&server::CQorConnectObject::get_InstrumentSerialNumber);
}
std::string InstrumentConnection::firmware_version() {
  return text(&server::CQorConnectObject::get_InstrumentFirmwareVersion);
}

std::vector<std::string> InstrumentConnection::options() {
  com::Variant value;
  check(connection_.get_InstrumentOptions(&value));
  return texts_of(value);
}

}  // namespace zdx
