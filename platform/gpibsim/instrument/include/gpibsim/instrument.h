// The simulated 47310 sampling oscilloscope: a SCPI device model that knows nothing of
// the bus it sits on. The bus library (or any other front) hands it complete program
// messages and collects its replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gpibsim {

// Plug-in module model names that are TDR modules (with stimulus states): "47354A" and
// "47355A" (two-channel TDR/TDT modules). Any other text except "Not Present" is an
// ordinary two-channel sampling module.
bool is_tdr_module(std::string_view model);

// The text a plug-in slot reports when no module sits in it.
inline constexpr std::string_view kModuleNotPresent = "Not Present";

// The instrument as it powers on. The set-up part (mode, channels, histogram, mask test,
// points) is also what "*RST" returns to. The constructor rejects a configuration that no
// real instrument could have (unknown mode, channel outside 1 to 4 or on an absent module,
// points outside kMinPoints..kMaxPoints) with std::invalid_argument.
struct InstrumentConfig {
  std::string manufacturer = "Corvane Technologies";
  std::string model = "47310B";
  std::string serial = "US40010101";
  std::string firmware = "A.04.00";
  std::string options;                       // "*OPT?" reply body; empty: none installed
  std::string mode = "OSC";                  // OSC, EYE or TDR
  std::string left_module = "47381A";        // a model name, or "Not Present"
  std::string right_module = "Not Present";
  std::vector<int> channels{1};              // displayed channels, 1 to 4
  bool histogram = false;
  bool mask_test = false;
  std::int64_t points = 4096;                // waveform record length
  std::uint64_t seed = 1;                    // noise generator seed
};

inline constexpr std::int64_t kMinPoints = 16;
// 32M points: a 64 MB WORD block, the largest reply the bus benchmarks serve.
inline constexpr std::int64_t kMaxPoints = std::int64_t{1} << 25;

// Status reporting as IEEE 488.2 asks of a device whose power-on-status-clear flag is set:
// the event status enable register ("*ESE") and the service request enable register
// ("*SRE") power on as 0. With a non-zero power-on *ESE, the GPIB component's automatic
// error check (a serial poll testing ESB, 0x20) would fail a "*ESR?" query before its reply
// is read, so the server's own event status check could never clear the register; a real
// 47310 starts with both registers cleared and only a client that asks for it gets ESB.
// The error queue holds kErrorQueueSize entries; the last one becomes -350 when it overflows.
inline constexpr std::size_t kErrorQueueSize = 30;

class Instrument47310 {
 public:
  explicit Instrument47310(InstrumentConfig config);
  ~Instrument47310();
  Instrument47310(const Instrument47310&) = delete;
  Instrument47310& operator=(const Instrument47310&) = delete;

  // One program message as it arrived, terminator (line feed, END) removed. It may hold
  // several commands separated by ';'. Replies to queries go to the output queue.
  void write(std::string_view message);
  // The response message waiting in the output queue, terminated by a line feed (binary
  // blocks are followed by one too); empty when nothing is queued. Taking it empties it.
  std::string take_output();
  // The same into `reply`, whose buffer the instrument keeps for a later large reply: a
  // caller that hands back its previous reply this way serves large records without
  // allocating them anew each time.
  void take_output(std::string& reply);
  bool output_pending() const;

  // IEEE 488.2 status byte: MAV 0x10 while output is pending, ESB 0x20 when
  // (event status & enable) is non-zero, RQS 0x40 as the summary of (status & SRE).
  std::uint8_t status_byte() const;
  // Sets standard event status bits, as an error or an operation complete would.
  void raise_event_status(std::uint8_t bits);
  // Device clear (SDC/DCL): clears the input buffer and output queue, not the status.
  void device_clear();
  // Group execute trigger.
  void trigger();

  const InstrumentConfig& config() const;

  // The standard event status register, as "*ESR?" would read it but without clearing it.
  std::uint8_t event_status() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace gpibsim
