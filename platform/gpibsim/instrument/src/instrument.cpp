/*
 * Public face of the simulated instrument. Instrument47310 owns a State holding one detail::Device
 * and forwards every call to it, so the public header needs none of the device's types. Output,
 * status and event bits all live in that device.
 */
#include "gpibsim/instrument.h"

#include <array>

#include "device.h"

namespace gpibsim {

// True only for the two module names listed; the comparison is exact and case-sensitive.
bool is_tdr_module(std::string_view model) {
  constexpr std::array<std::string_view, 2> kTdrModules{"47354A", "47355A"};
  for (auto m : kTdrModules) {
    if (m == model) return true;
  }
  return false;
}

struct Instrument47310::State {
  explicit State(InstrumentConfig config) : device(std::move(config)) {}
  detail::Device device;
};

Instrument47310::Instrument47310(InstrumentConfig config)
    : state_(std::make_unique<State>(std::move(config))) {}

Instrument47310::~Instrument47310() = default;

void Instrument47310::write(std::string_view message) { state_->device.execute(message); }

std::string Instrument47310::take_output() { return state_->device.take_output(); }

void Instrument47310::take_output(std::string& reply) { state_->device.take_output(reply); }

bool Instrument47310::output_pending() const { return state_->device.output_pending(); }

std::uint8_t Instrument47310::status_byte() const {
  // The status byte is built from the event status together with whether output is waiting to be
  // read.
  return state_->device.status().status_byte(state_->device.output_pending());
}

void Instrument47310::raise_event_status(std::uint8_t bits) { state_->device.status().raise(bits); }

void Instrument47310::device_clear() { state_->device.clear_output(); }

void Instrument47310::trigger() { state_->device.acquire(); }

const InstrumentConfig& Instrument47310::config() const { return state_->device.config(); }

std::uint8_t Instrument47310::event_status() const { return state_->device.status().esr(); }

}  // namespace gpibsim
