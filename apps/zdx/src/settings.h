// Settings: one invocation of zdx as the options and arguments gave it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_ids.h"

namespace zdx {

inline constexpr std::string_view kDefaultResource = "GPIB0::7::INSTR";
// The component that lists resources when no ProgID is given.
inline constexpr std::string_view kDefaultIOProgID = io::kQorNI488ProgID;

// One --enable or --disable: an item path as zdx items prints it ("Time Measures/Rise Time").
struct ItemChoice {
  std::string path;
  bool enabled = true;
  friend bool operator==(const ItemChoice&, const ItemChoice&) = default;
};

struct Settings {
  std::string command;                 // empty when none was given
  std::vector<std::string> arguments;  // after the command name
  std::string resource{kDefaultResource};
  // Absent: the server's I/O manager chooses the component by the resource name.
  std::optional<std::string> io_prog_id;
  std::optional<std::int32_t> timeout_ms;  // the server's own default when absent
  bool detect_device_errors = false;
  bool sim = false;
  std::optional<std::string> sim_config;
  bool json = false;
  std::optional<std::string> mode;  // an instrument mode by name: osc, eye or tdr
  // waveform: which trace (none: every switched-on channel) and where the table goes.
  std::optional<std::int32_t> channel;
  std::optional<std::int32_t> response;
  bool all = false;
  std::optional<std::string> output_file;
  // screen: the image format by name (none: by the file's extension).
  std::optional<std::string> format;
  std::optional<std::string> listen;  // sim serve: HOST:PORT
  // transfer: what the get-data dialog would record.
  std::optional<std::string> start_cell;  // "B3"; DataTransfer's own default when absent
  std::vector<ItemChoice> item_choices;  // --enable and --disable, in the order given
  bool chart = true;  // --no-chart clears it
  bool scientific = false;
  bool screenshot = false;
  bool help = false;
  bool version = false;
  // Long names of the options given, so that each command can refuse those not its own.
  std::set<std::string, std::less<>> given;
};

}  // namespace zdx
