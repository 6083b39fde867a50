// A minimal 47310 stand-in for building and testing the bus library before the instrument
// model exists: identification, the IEEE 488.2 status commands and a WORD waveform block.
#include <gpibsim/instrument.h>

#include <string>
#include <utility>

namespace gpibsim {

// True only for names that begin "4738" and end in "T". For example, "47381A" is not a TDR module
// because it ends in "A".
bool is_tdr_module(std::string_view model) { return model.starts_with("4738") && model.ends_with("T"); }

// Replies accumulate in `output` until take_output or device_clear empties it.
struct Instrument47310::State {
  InstrumentConfig config;
  std::string output;
  std::uint8_t esr = 0;
  std::uint8_t ese = 0;
  std::uint8_t sre = 0;
};

Instrument47310::Instrument47310(InstrumentConfig config) : state_(std::make_unique<State>()) {
  state_->config = std::move(config);
}
Instrument47310::~Instrument47310() = default;

namespace {
// Parses the integer after the first space and returns 0 when there is no space.
int argument(std::string_view command) {
  auto space = command.find(' ');
  return space == std::string_view::npos ? 0 : std::stoi(std::string(command.substr(space + 1)));
}
}  // namespace

// Splits the message on ';' and handles each command in order, appending replies to one output.
// Other queries answer "0", and other commands are ignored.
void Instrument47310::write(std::string_view message) {
  State& s = *state_;
  while (!message.empty()) {
    auto end = message.find(';');
    std::string_view command = message.substr(0, end);
    message = end == std::string_view::npos ? std::string_view{} : message.substr(end + 1);
    if (command == "*IDN?") {
      s.output += "TESSEN," + s.config.model + "," + s.config.serial + "," + s.config.firmware + "\n";
    } else if (command == "*ESR?") {
      s.output += std::to_string(s.esr) + "\n";
      s.esr = 0;
    } else if (command == "*OPC?") {
      s.output += "1\n";
    } else if (command.starts_with("*SRE ")) {
      s.sre = static_cast<std::uint8_t>(argument(command));
    } else if (command.starts_with("*ESE ")) {
      s.ese = static_cast<std::uint8_t>(argument(command));
    } else if (command == "*CLS") {
      s.esr = 0;
    } else if (command == ":WAV:DATA?") {
      // Each point is two bytes of 0x80, framed as "#", the digit count, the length and then the
      // data. For example, 4096 points give 8192 bytes, framed as "#48192...".
      std::string data(static_cast<std::size_t>(s.config.points) * 2, '\x80');
      std::string length = std::to_string(data.size());
      s.output += "#" + std::to_string(length.size()) + length + data + "\n";
    } else if (command.ends_with("?") || command.find("? ") != std::string_view::npos) {
      s.output += "0\n";
    }
  }
}

// Hands back everything pending and leaves the output empty.
std::string Instrument47310::take_output() { return std::exchange(state_->output, {}); }
bool Instrument47310::output_pending() const { return !state_->output.empty(); }

// 0x10 is set while output waits, and 0x20 is set when an enabled event bit is set. 0x40 is added
// when any other set bit is enabled in sre. For example, pending output with sre 0x10 gives 0x50.
std::uint8_t Instrument47310::status_byte() const {
  const State& s = *state_;
  std::uint8_t status = (s.output.empty() ? 0 : 0x10) | ((s.esr & s.ese) ? 0x20 : 0);
  if (status & s.sre & ~0x40) status |= 0x40;
  return status;
}

void Instrument47310::raise_event_status(std::uint8_t bits) { state_->esr |= bits; }
void Instrument47310::device_clear() { state_->output.clear(); }
void Instrument47310::trigger() {}
const InstrumentConfig& Instrument47310::config() const { return state_->config; }

}  // namespace gpibsim
