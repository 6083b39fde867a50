#include "instrument_connection.h"

#include <algorithm>

#include <fmt/format.h>

#include "com/variant.h"
#include "io/io_ids.h"
#include "launch/failure.h"

namespace zdx {

namespace {

std::vector<std::string> texts_of(const com::Variant& value) {
  std::vector<std::string> texts;
  const auto* array = value.deref().array_if();
  if (!array) return texts;
  for (std::int32_t i = array->lower(0); i <= array->upper(0); ++i) {
    auto element = array->get({i});
    if (!element) throw launch::Failure::from_error_info(element.hr());
    auto text = element->to_text();
    if (!text) throw launch::Failure(text.hr(), {"The server returned an option that is not text."});
    // The models table lists an option once per keyword record, and two records (GPIB and
    // HPIB) share one option: a user asked which options are installed, each counts once.
    if (std::find(texts.begin(), texts.end(), *text) == texts.end()) texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace

InstrumentConnection::InstrumentConnection(const Settings& settings) {
  try {
    connect(settings);
  } catch (launch::Failure& failure) {
    if (failure.hr() == io::kErrTimeout && kept_timeout_ > 0) failure.set_hint(timeout_hint());
    throw;
  }
}

void InstrumentConnection::connect(const Settings& settings) {
  connection_.PutCommands(&commands_);
  launch::check(connection_.CreateIO(settings.resource, settings.io_prog_id));
  if (settings.timeout_ms) {
    requested_timeout_ = *settings.timeout_ms;
    launch::check(connection_.put_Timeout(requested_timeout_));
  }
  launch::check(connection_.get_Timeout(&kept_timeout_));
  launch::check(connection_.put_DetectDeviceErrors(com::to_variant_bool(settings.detect_device_errors)));
  std::string model;
  launch::check(connection_.ConnectInstrument(&model));
  // Identifying is the first exchange, and the instrument may have taken it badly.
  check_device_errors();
}

void InstrumentConnection::check_device_errors() {
  try {
    connection_.CheckForDeviceErrors();
  } catch (const server::HResultError& e) {
    throw launch::Failure::from_error_info(e.hr());
  }
}

// The bus keeps a timeout only in steps: the one it used is what the user needs to know.
std::string InstrumentConnection::timeout_hint() const {
  std::string used = fmt::format("the I/O timeout was {} ms", kept_timeout_);
  if (kept_timeout_ != requested_timeout_)
    used += fmt::format(" ({} ms rounded up to the next step of the bus timeout table)", requested_timeout_);
  return used + "; a longer --timeout gives the instrument more time, --timeout 0 waits for ever.";
}

std::string InstrumentConnection::text(Getter getter) {
  std::string value;
  launch::check((connection_.*getter)(&value));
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
  launch::check(connection_.get_InstrumentOptions(&value));
  return texts_of(value);
}

}  // namespace zdx
