/*
 * Turns the JSON text of a bus configuration into a BusConfig, or into one error line that names
 * the offending place by its path, such as "boards[0].devices[1].pad". parse_config parses with a
 * nesting guard and hands the document to read_bus, which walks boards, devices, instrument
 * settings and faults through ObjectReader. Each check throws ConfigError through fail, and only
 * parse_config catches it, so the first problem found ends the load. load_config adds reading the
 * file and prefixes its path, and config_from_environment falls back to default_config when the
 * variable is unset or empty.
 */
#include <gpibsim/config.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <utility>

#include "user_file.h"

namespace gpibsim {
namespace {

using nlohmann::json;

// Thrown inside the loader only; parse_config turns it into a ConfigResult.
struct ConfigError {
  // Already the whole message, path and reason joined by fail.
  std::string text;
};

// The spellings a file uses for "kind"; fault_kind reads through it and fault_kind_name maps back
// the other way.
constexpr std::array<std::pair<std::string_view, FaultKind>, 7> kFaultKinds{{
    {"timeout", FaultKind::timeout},
    {"no_listener", FaultKind::no_listener},
    {"garble", FaultKind::garble},
    {"truncate", FaultKind::truncate},
    {"delay", FaultKind::delay},
    {"device_error", FaultKind::device_error},
    {"srq", FaultKind::srq},
}};

// read_instrument checks the mode even when the key is absent, so the default mode in
// InstrumentConfig must be one of these or every device would be refused.
constexpr std::array<std::string_view, 3> kModes{"OSC", "EYE", "TDR"};
constexpr int kMaxBoard = 15;  // board descriptors are the board indexes below 16
// One hour, the longest "delay" a fault may ask for; it also keeps the later cast to int exact.
constexpr int kMaxDelayMs = 3'600'000;
// The configuration nests six levels (boards, devices, faults); anything deeper is not a
// configuration, and refusing it while parsing keeps hostile nesting from exhausting the
// stack of whatever walks the document later (messages print values).
constexpr int kMaxDepth = 16;
// Far above any bus a person writes; it keeps a huge file from being read into memory.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

// [[noreturn]] lets fault_kind end on a call to it without a return statement.
[[noreturn]] void fail(const std::string& path, std::string_view what) {
  throw ConfigError{fmt::format("{}: {}", path, what)};
}

// One JSON object of the file with the path that names it in messages; refuses keys it
// does not know so that a misspelt key never falls back to a default unnoticed.
class ObjectReader {
 public:
  // Type and unknown keys are checked up front, so the accessors below only have to check values;
  // keys match exactly, case included.
  ObjectReader(const json& object, std::string path, std::initializer_list<std::string_view> keys)
      : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) fail(path_, "expected an object");
    for (const auto& [key, value] : object_.items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end())
        fail(path_, fmt::format("unknown key \"{}\"", key));
    }
  }

  // Path "boards[0]" and key "pad" give "boards[0].pad".
  std::string at(std::string_view key) const { return fmt::format("{}.{}", path_, key); }
  const json* find(std::string_view key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  // Absent gives nullopt. A float such as 3.0 is refused because it is not an integer. An unsigned
  // value above INT64_MAX is clamped rather than converted, so it cannot wrap to a negative number
  // and slip under `low`; for "seed", whose range ends at INT64_MAX, such a value passes as
  // INT64_MAX.
  std::optional<std::int64_t> integer(std::string_view key, std::int64_t low, std::int64_t high) const {
    const json* value = find(key);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) fail(at(key), "expected an integer");
    std::int64_t number = value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX
                              ? INT64_MAX
                              : value->get<std::int64_t>();
    if (number < low || number > high)
      fail(at(key), fmt::format("{} is out of range {} to {}", value->dump(), low, high));
    return number;
  }
  // A missing key is reported at the object's path, since the key's own path names nothing that
  // exists.
  std::int64_t required_integer(std::string_view key, std::int64_t low, std::int64_t high) const {
    if (!find(key)) fail(path_, fmt::format("missing key \"{}\"", key));
    return *integer(key, low, high);
  }
  // When the key is absent, `out` keeps whatever default the caller put there; boolean below works
  // the same way.
  void text(std::string_view key, std::string& out) const {
    if (const json* value = find(key)) {
      if (!value->is_string()) fail(at(key), "expected a string");
      out = value->get<std::string>();
    }
  }
  void boolean(std::string_view key, bool& out) const {
    if (const json* value = find(key)) {
      if (!value->is_boolean()) fail(at(key), "expected true or false");
      out = value->get<bool>();
    }
  }
  // Null when absent; callers treat that as leaving their list as it is.
  const json* array(std::string_view key) const {
    const json* value = find(key);
    if (value && !value->is_array()) fail(at(key), "expected an array");
    return value;
  }

 private:
  const json& object_;
  std::string path_;
};

// read_fault has already checked that "kind" is present, so an empty name here can only come from
// "kind": "", which matches no entry.
FaultKind fault_kind(const ObjectReader& reader) {
  std::string name;
  reader.text("kind", name);
  for (const auto& [text, kind] : kFaultKinds)
    if (text == name) return kind;
  fail(reader.at("kind"), fmt::format("unknown fault kind \"{}\"", name));
}

// Presence is checked first so that an absent key reads "missing" instead of unknown kind "". An
// empty "match" is accepted and, through starts_with, matches every message.
FaultConfig read_fault(const json& object, const std::string& path) {
  ObjectReader reader(object, path, {"match", "kind", "ms", "esr"});
  FaultConfig fault;
  if (!reader.find("match")) fail(path, "missing key \"match\"");
  if (!reader.find("kind")) fail(path, "missing key \"kind\"");
  reader.text("match", fault.match);
  fault.kind = fault_kind(reader);
  // Each parameter belongs to one kind: a stray one is a mistake in the file, not a no-op.
  bool is_delay = fault.kind == FaultKind::delay;
  bool is_error = fault.kind == FaultKind::device_error;
  if (reader.find("ms") && !is_delay) fail(reader.at("ms"), "only a delay fault takes \"ms\"");
  if (reader.find("esr") && !is_error) fail(reader.at("esr"), "only a device_error fault takes \"esr\"");
  // A delay may be 0 ms; both ranges fit in int, so the casts keep the values.
  if (is_delay) fault.ms = static_cast<int>(reader.required_integer("ms", 0, kMaxDelayMs));
  if (is_error) fault.esr = static_cast<int>(reader.required_integer("esr", 1, 255));
  return fault;
}

// An absent key keeps the default list; a present one replaces it wholly, so [] leaves no
// channels. Each item must be an integer from 1 to 4 and appear once; for a non-number the message
// names its JSON type, such as "string".
void read_channels(const ObjectReader& reader, std::vector<int>& channels) {
  const json* list = reader.array("channels");
  if (!list) return;
  channels.clear();
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& item = (*list)[i];
    std::string path = fmt::format("{}[{}]", reader.at("channels"), i);
    if (!item.is_number_integer() || item.get<std::int64_t>() < 1 || item.get<std::int64_t>() > 4)
      fail(path, fmt::format("{} is not a channel 1 to 4", item.is_number() ? item.dump() : item.type_name()));
    int channel = item.get<int>();
    if (std::find(channels.begin(), channels.end(), channel) != channels.end())
      fail(path, fmt::format("channel {} is listed twice", channel));
    channels.push_back(channel);
  }
}

// Every key is optional; read_device has already refused any key outside its list.
void read_instrument(const ObjectReader& reader, InstrumentConfig& instrument) {
  reader.text("model", instrument.model);
  reader.text("serial", instrument.serial);
  reader.text("firmware", instrument.firmware);
  reader.text("options", instrument.options);
  reader.text("mode", instrument.mode);
  if (std::find(kModes.begin(), kModes.end(), instrument.mode) == kModes.end())
    fail(reader.at("mode"), fmt::format("\"{}\" is not OSC, EYE or TDR", instrument.mode));
  reader.text("left_module", instrument.left_module);
  reader.text("right_module", instrument.right_module);
  read_channels(reader, instrument.channels);
  reader.boolean("histogram", instrument.histogram);
  reader.boolean("mask_test", instrument.mask_test);
  // Bounds come from config.h; outside them the error names the key's path.
  if (auto points = reader.integer("points", kMinPoints, kMaxPoints)) instrument.points = *points;
  // Negative seeds are refused, so the cast to unsigned keeps the value.
  if (auto seed = reader.integer("seed", 0, INT64_MAX)) instrument.seed = static_cast<std::uint64_t>(*seed);
}

// "sad": null is read the same as no "sad", so a file can state "no secondary address" explicitly;
// a given one must be 96 to 126.
DeviceConfig read_device(const json& object, const std::string& path) {
  ObjectReader reader(object, path,
                      {"pad", "sad", "model", "serial", "firmware", "options", "mode", "left_module",
                       "right_module", "channels", "histogram", "mask_test", "points", "seed", "faults"});
  DeviceConfig device;
  device.pad = static_cast<int>(reader.required_integer("pad", 0, 30));
  if (const json* sad = reader.find("sad"); sad && !sad->is_null())
    device.sad = static_cast<int>(*reader.integer("sad", 96, 126));
  read_instrument(reader, device.instrument);
  // The model knows which set-ups a real instrument can have (channels on absent modules,
  // record lengths); asking it here names the device in the message.
  try {
    // The model's constructor is run only for its checks and then discarded; whatever it throws
    // becomes an error under this device's path.
    Instrument47310 probe(device.instrument);
  } catch (const std::exception& e) {
    fail(path, e.what());
  }
  // Faults keep their file order, which matters because a BusDevice applies every matching fault
  // in that order, so a later delay for the same message overrides an earlier one.
  if (const json* faults = reader.array("faults")) {
    for (std::size_t i = 0; i < faults->size(); ++i)
      device.faults.push_back(read_fault((*faults)[i], fmt::format("{}[{}]", reader.at("faults"), i)));
  }
  return device;
}

// A primary address answers either alone or through its secondary addresses, never both.
void check_addresses(const BoardConfig& board, const std::string& path) {
  // Pairs of (pad, sad) with 0 for no secondary address. (5, none) then (5, 96) clash because one
  // has 0; (5, 96) then (5, 97) do not.
  std::set<std::pair<int, int>> used;
  for (std::size_t i = 0; i < board.devices.size(); ++i) {
    const DeviceConfig& device = board.devices[i];
    std::string at = fmt::format("{}.devices[{}]", path, i);
    // Compared by primary address only, whatever the device's secondary address.
    if (device.pad == board.pad) fail(at, fmt::format("address {} is the board's own address", device.pad));
    int sad = device.sad.value_or(0);
    bool clash = std::any_of(used.begin(), used.end(), [&](const std::pair<int, int>& other) {
      return other.first == device.pad && (other.second == sad || other.second == 0 || sad == 0);
    });
    if (clash) fail(at, fmt::format("address {} is used twice", device.pad));
    used.insert({device.pad, sad});
  }
}

// Devices are all read before check_addresses, so a malformed device is reported before any
// address clash.
BoardConfig read_board(const json& object, const std::string& path) {
  ObjectReader reader(object, path, {"board", "pad", "name", "devices"});
  BoardConfig board;
  board.board = static_cast<int>(reader.required_integer("board", 0, kMaxBoard));
  board.pad = static_cast<int>(reader.required_integer("pad", 0, 30));
  reader.text("name", board.name);
  // An empty name is refused because board_name would treat it as no name and quietly substitute
  // "gpibN".
  if (reader.find("name") && board.name.empty()) fail(reader.at("name"), "a board name must not be empty");
  if (const json* devices = reader.array("devices")) {
    for (std::size_t i = 0; i < devices->size(); ++i)
      board.devices.push_back(read_device((*devices)[i], fmt::format("{}.devices[{}]", path, i)));
  }
  check_addresses(board, path);
  return board;
}

// The top level must be an object whose only key is "boards"; without that key the result has no
// boards at all, not the default bus.
BusConfig read_bus(const json& document) {
  ObjectReader reader(document, "configuration", {"boards"});
  BusConfig bus;
  const json* boards = reader.array("boards");
  if (!boards) return bus;
  for (std::size_t i = 0; i < boards->size(); ++i) {
    std::string path = fmt::format("boards[{}]", i);
    BoardConfig board = read_board((*boards)[i], path);
    // Both the number and the resolved name must be unique: an unnamed board 2 is "gpib2", so a
    // later board named "gpib2" is refused.
    for (const BoardConfig& earlier : bus.boards)
      if (earlier.board == board.board) fail(path, fmt::format("board {} is listed twice", board.board));
    for (const BoardConfig& earlier : bus.boards)
      if (board_name(earlier) == board_name(board))
        fail(path, fmt::format("board name \"{}\" is used twice", board_name(board)));
    bus.boards.push_back(std::move(board));
  }
  return bus;
}

}  // namespace

// One board and one device, both with their default fields.
BusConfig default_config() {
  BoardConfig board;
  board.devices.push_back(DeviceConfig{});
  return BusConfig{{std::move(board)}};
}

// The callback sees each parse event with its nesting depth. Throwing from it aborts json::parse
// before deeper structure is built, and the ConfigError reaches the catch below like any other
// error.
ConfigResult parse_config(std::string_view json_text) {
  ConfigResult result;
  const auto bounded = [](int depth, json::parse_event_t event, json&) {
    if (depth >= kMaxDepth && (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
      throw ConfigError{fmt::format("malformed JSON: objects and arrays nested deeper than {} levels", kMaxDepth)};
    return true;
  };
  try {
    result.config = read_bus(json::parse(json_text, bounded));
  } catch (const json::parse_error& e) {
    // e.byte is the position in the text where the parser stopped.
    result.error = fmt::format("malformed JSON at byte {}: {}", e.byte, e.what());
  } catch (const json::exception& e) {
    // A number too large for a double ("1e999999999") is the one other failure of parsing.
    result.error = fmt::format("malformed JSON: {}", e.what());
  } catch (const ConfigError& e) {
    result.error = e.text;
  }
  return result;
}

// read_user_file gives an empty string on success and a reason otherwise; kMaxFileSize caps what
// it reads.
ConfigResult load_config(const std::string& path) {
  ConfigResult result;
  std::string text;
  if (std::string why = read_user_file(path, kMaxFileSize, text); !why.empty()) {
    result.error = fmt::format("{}: cannot read the file: {}", path, why);
    return result;
  }
  result = parse_config(text);
  if (!result.ok()) result.error = fmt::format("{}: {}", path, result.error);
  return result;
}

// Unset and empty are treated alike, so exporting an empty value also selects the default bus.
ConfigResult config_from_environment() {
  const char* path = std::getenv("QOR_GPIBSIM_CONFIG");
  if (!path || !*path) return ConfigResult{default_config(), {}};
  return load_config(path);
}

// Board 3 without a name is "gpib3".
std::string board_name(const BoardConfig& board) {
  return board.name.empty() ? fmt::format("gpib{}", board.board) : board.name;
}

// "unknown" comes back only for a value that has no entry in kFaultKinds.
std::string_view fault_kind_name(FaultKind kind) {
  for (const auto& [text, value] : kFaultKinds)
    if (value == kind) return text;
  return "unknown";
}

}  // namespace gpibsim
