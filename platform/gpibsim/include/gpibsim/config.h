// What the simulated bus holds: boards, the devices at their addresses and the faults each
// device injects, read from a JSON file or built in code.
#pragma once

#include <gpibsim/instrument.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpibsim {

enum class FaultKind { timeout, no_listener, garble, truncate, delay, device_error, srq };

// One injected misbehaviour, armed by every program message that starts with `match`.
struct FaultConfig {
  std::string match;
  FaultKind kind = FaultKind::timeout;
  int ms = 0;    // delay only
  int esr = 0;   // device_error only: event status bits to set
};

struct DeviceConfig {
  int pad = 7;
  std::optional<int> sad;  // 96 to 126 when the device uses secondary addressing
  InstrumentConfig instrument;
  std::vector<FaultConfig> faults;
};

struct BoardConfig {
  int board = 0;
  int pad = 0;  // the board's own address
  std::string name;  // the name ibfind knows it by; empty: "gpib" and the board index
  std::vector<DeviceConfig> devices;
};

// The name ibfind opens the board by, compared exactly (case matters).
[[gnu::visibility("default")]] std::string board_name(const BoardConfig& board);

struct BusConfig {
  std::vector<BoardConfig> boards;
};

// Board 0 at address 0 with one 47310B at address 7 in its factory state.
[[gnu::visibility("default")]] BusConfig default_config();

// Either a configuration or the reason there is none (naming the key or the parse position).
struct [[gnu::visibility("default")]] ConfigResult {
  BusConfig config;
  std::string error;
  bool ok() const { return error.empty(); }
};

[[gnu::visibility("default")]] [[nodiscard]] ConfigResult parse_config(std::string_view json_text);
[[gnu::visibility("default")]] [[nodiscard]] ConfigResult load_config(const std::string& path);
// The configuration the library uses: the file named by QOR_GPIBSIM_CONFIG, else the default.
[[gnu::visibility("default")]] [[nodiscard]] ConfigResult config_from_environment();

[[gnu::visibility("default")]] std::string_view fault_kind_name(FaultKind kind);

}  // namespace gpibsim
