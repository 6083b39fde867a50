/*
 * Builds the table of IEEE 488.2 common commands. Each row pairs a header with a query handler, a
 * command handler or both, with nullptr where a form does not exist. Handlers check their argument
 * counts through Call::arguments and write any response into Call::reply. They read or change the
 * Device's configuration, status registers, set-up and saved states. A ScpiError thrown here is
 * caught by Device::run_unit and queued as an error.
 */
#include "commands.h"

#include <fmt/format.h>

#include "device.h"
#include "replies.h"
#include "scpi_error.h"

namespace gpibsim::detail {
namespace {

// The *OPC command form raises this bit through status().raise.
constexpr std::uint8_t kOperationComplete = 0x01;

// The range 0..9 matches the ten slots of Device::stored_states, so the cast result indexes that
// array directly.
std::size_t state_number(const Call& c) {
  c.arguments.expect(1, 1);
  return static_cast<std::size_t>(c.arguments.integer(0, 0, 9));
}

// Limiting the value to 0..255 means the cast to std::uint8_t loses nothing.
std::uint8_t register_value(const Call& c) {
  c.arguments.expect(1, 1);
  return static_cast<std::uint8_t>(c.arguments.integer(0, 0, 255));
}

}  // namespace

std::vector<CommandRow> common_commands() {
  return {
      {"*IDN", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         const auto& k = d.config();
         c.reply = fmt::format("{},{},{},{}", k.manufacturer, k.model, k.serial, k.firmware);
       }},
      {"*OPT", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // IEEE 488.2: "0" stands for no options installed.
         const auto& options = d.config().options;
         c.reply = options.empty() ? std::string(1, '0') : options;
       }},
      {"*TST", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         c.reply.assign(1, '0');  // (assigning the literal trips GCC 12's -Wrestrict)
       }},
      {"*RST", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // Going through restore also drops cached traces and keeps channels of absent modules
         // off; stored states and status registers are untouched.
         d.restore(d.power_on_settings());
       }},
      {"*CLS", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         d.status().clear();
       }},
      {"*ESR", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // Reading the event status register clears it, so a second *ESR? reports only events
         // raised since the first.
         c.reply = std::to_string(d.status().read_and_clear_esr());
       }},
      {"*ESE", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = std::to_string(d.status().ese);
       },
       +[](Device& d, Call& c) { d.status().ese = register_value(c); }},
      {"*SRE", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = std::to_string(d.status().sre);
       },
       // Bit 6 (RQS) cannot request service itself.
       +[](Device& d, Call& c) { d.status().sre = register_value(c) & 0xBF; }},
      {"*STB", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // The status byte is given whether a response waits in the output queue, since the device
         // holds that, not the registers.
         c.reply = std::to_string(d.status().status_byte(d.output_pending()));
       }},
      {"*OPC", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         // Handlers run one after another inside Device::execute, so every earlier command has
         // finished and the answer can be an immediate 1.
         c.reply.assign(1, '1');
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         d.status().raise(kOperationComplete);
       }},
      {"*WAI", nullptr, +[](Device&, Call& c) { c.arguments.expect(0, 0); }},
      {"*TRG", nullptr, +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         d.acquire();
       }},
      {"*SAV", nullptr, +[](Device& d, Call& c) {
         // Saving to a slot that is already used overwrites it without warning.
         d.stored_states()[state_number(c)] = d.settings();
       }},
      {"*RCL", nullptr, +[](Device& d, Call& c) {
         // Each slot is an optional, empty until *SAV fills it.
         const auto& state = d.stored_states()[state_number(c)];
         if (!state) throw ScpiError(ScpiCode::kSettingsConflict);  // nothing saved there
         d.restore(*state);
       }},
  };
}

}  // namespace gpibsim::detail
