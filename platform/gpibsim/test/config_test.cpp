/*
 * Exercises parse_config, default_config and load_config. A full document is read back field by
 * field, and the default bus is checked value by value. A table of bad documents must each fail
 * with an error that names the path of the faulty value. Results arrive as a ConfigResult, whose
 * ok() and error text are checked. Parse failures such as number overflow or deep nesting are
 * expected as error text, never as thrown exceptions.
 */
#include <gpibsim/config.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace gpibsim {
namespace {

using ::testing::HasSubstr;

// The second board has no "devices" key and must come back with an empty device list. The device's
// "sad": null must read back as a false value.
TEST(config_test, full_device_entry_is_read) {
  ConfigResult result = parse_config(R"({"boards": [{"board": 0, "pad": 0, "devices": [
     {"pad": 7, "sad": null, "model": "47310B", "serial": "US40010101", "firmware": "A.04.00",
      "options": "", "mode": "EYE", "left_module": "47381A", "right_module": "Not Present",
      "channels": [1, 2], "histogram": true, "mask_test": false, "points": 4096, "seed": 9,
      "faults": [{"match": ":MEAS:VPP?", "kind": "timeout"},
                 {"match": "*IDN?", "kind": "delay", "ms": 50},
                 {"match": ":AUT", "kind": "device_error", "esr": 32}]}]},
     {"board": 1, "pad": 5}]})");
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.config.boards.size(), 2u);
  // at(0) stops the test with an exception instead of reading past the end if the first board came
  // back with no devices, since only the board count was asserted.
  const DeviceConfig& device = result.config.boards[0].devices.at(0);
  EXPECT_EQ(device.pad, 7);
  EXPECT_FALSE(device.sad);
  EXPECT_EQ(device.instrument.mode, "EYE");
  EXPECT_EQ(device.instrument.channels, (std::vector<int>{1, 2}));
  EXPECT_TRUE(device.instrument.histogram);
  EXPECT_EQ(device.instrument.seed, 9u);
  ASSERT_EQ(device.faults.size(), 3u);
  // Faults keep their file order. Index 1 is the "*IDN?" delay of 50 ms, and index 2 is the ":AUT"
  // device_error with esr 32.
  EXPECT_EQ(device.faults[1].kind, FaultKind::delay);
  EXPECT_EQ(device.faults[1].ms, 50);
  EXPECT_EQ(device.faults[2].esr, 32);
  EXPECT_EQ(result.config.boards[1].pad, 5);
  EXPECT_TRUE(result.config.boards[1].devices.empty());
}

// With no document at all, the bus must hold exactly one board and one device with these identity
// strings and a single channel.
TEST(config_test, default_is_one_47310b_at_address_7_on_board_0) {
  BusConfig config = default_config();
  ASSERT_EQ(config.boards.size(), 1u);
  EXPECT_EQ(config.boards[0].board, 0);
  EXPECT_EQ(config.boards[0].pad, 0);
  ASSERT_EQ(config.boards[0].devices.size(), 1u);
  const InstrumentConfig& instrument = config.boards[0].devices[0].instrument;
  EXPECT_EQ(config.boards[0].devices[0].pad, 7);
  EXPECT_EQ(instrument.model, "47310B");
  EXPECT_EQ(instrument.firmware, "A.04.00");
  EXPECT_EQ(instrument.mode, "OSC");
  EXPECT_EQ(instrument.left_module, "47381A");
  EXPECT_EQ(instrument.right_module, "Not Present");
  EXPECT_EQ(instrument.channels, std::vector<int>{1});
}

// Every mistake names where it is; none falls back to a default.
TEST(config_test, mistakes_are_named) {
  // Builds a one-board, one-device document and splices `fields` in after "pad": 7, so each field
  // must begin with a comma. For example, `, "seed": 9` gives {"pad": 7, "seed": 9}. The "pad"
  // case therefore carries the key twice, and the test expects the string value to be the one
  // reported.
  auto device = [](const std::string& fields) {
    return R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7)" + fields + "}]}]}";
  };
  struct Case {
    std::string json;
    std::string message;
  };
  // Each message is matched as a substring. Some cases give only the tail of the path, such as
  // "channels[1]: ...", or only the reason. Cases also cover the empty document, trailing commas
  // and 100,000 levels of brackets.
  const std::vector<Case> cases{
      {R"({"boards": [{"board": 0, "pad": 0, "device": []}]})", R"(boards[0]: unknown key "device")"},
      {device(R"(, "colour": "red")"), R"(boards[0].devices[0]: unknown key "colour")"},
      {R"({"boards": [{"pad": 0}]})", R"(boards[0]: missing key "board")"},
      {R"({"boards": [{"board": 0}]})", R"(boards[0]: missing key "pad")"},
      {R"({"boards": [{"board": 0, "pad": 0, "devices": [{"sad": 96}]}]})", R"(missing key "pad")"},
      {R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 31}]}]})", "boards[0].devices[0].pad: 31 is out of range 0 to 30"},
      {R"({"boards": [{"board": 16, "pad": 0}]})", "boards[0].board: 16 is out of range"},
      {R"({"boards": [{"board": -1, "pad": 0}]})", "boards[0].board: -1 is out of range"},
      {device(R"(, "sad": 95)"), "devices[0].sad: 95 is out of range 96 to 126"},
      {device(R"(, "points": 0)"), "devices[0].points: 0 is out of range"},
      {device(R"(, "points": 33554433)"), "devices[0].points: 33554433 is out of range"},
      {device(R"(, "points": 15)"), "devices[0].points: 15 is out of range"},
      {device(R"(, "points": 4294967296)"), "devices[0].points: 4294967296 is out of range"},
      {device(R"(, "mode": "XY")"), R"(devices[0].mode: "XY" is not OSC, EYE or TDR)"},
      {device(R"(, "channels": [1, 5])"), "devices[0].channels[1]: 5 is not a channel 1 to 4"},
      {device(R"(, "channels": [2, 2])"), "channels[1]: channel 2 is listed twice"},
      {device(R"(, "pad": "7")"), "devices[0].pad: expected an integer"},
      {device(R"(, "histogram": 1)"), "devices[0].histogram: expected true or false"},
      {device(R"(, "model": 47310)"), "devices[0].model: expected a string"},
      {device(R"(, "faults": {})"), "devices[0].faults: expected an array"},
      {device(R"(, "faults": [{"match": "*IDN?", "kind": "melt"}])"), R"(faults[0].kind: unknown fault kind "melt")"},
      {device(R"(, "faults": [{"kind": "timeout"}])"), R"(faults[0]: missing key "match")"},
      {device(R"(, "faults": [{"match": "*IDN?", "kind": "delay"}])"), R"(faults[0]: missing key "ms")"},
      {device(R"(, "faults": [{"match": "*IDN?", "kind": "timeout", "ms": 5}])"), R"(faults[0].ms: only a delay fault takes "ms")"},
      {device(R"(, "faults": [{"match": "*IDN?", "kind": "device_error", "esr": 256}])"), "faults[0].esr: 256 is out of range 1 to 255"},
      {device(R"(, "faults": [{"match": "*IDN?", "kind": "timeout", "when": 1}])"), R"(unknown key "when")"},
      {R"({"boards": [{"board": 0, "pad": 0}, {"board": 0, "pad": 1}]})", "boards[1]: board 0 is listed twice"},
      {R"({"boards": [{"board": 0, "pad": 0, "name": ""}]})", "boards[0].name: a board name must not be empty"},
      {R"({"boards": [{"board": 0, "pad": 0, "name": 3}]})", "boards[0].name: expected a string"},
      {R"({"boards": [{"board": 0, "pad": 0}, {"board": 1, "pad": 0, "name": "gpib0"}]})",
       R"(boards[1]: board name "gpib0" is used twice)"},
      {R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7}, {"pad": 7}]}]})", "boards[0].devices[1]: address 7 is used twice"},
      {R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7}, {"pad": 7, "sad": 96}]}]})", "address 7 is used twice"},
      {R"({"boards": [{"board": 0, "pad": 7, "devices": [{"pad": 7}]}]})", "address 7 is the board's own address"},
      {R"({"buses": []})", R"(configuration: unknown key "buses")"},
      {R"([1, 2])", "configuration: expected an object"},
      {R"({"boards": [{"board": 0, "pad": 0,}]})", "malformed JSON at byte"},
      {"", "malformed JSON at byte"},
      // Failures of parsing itself come back as errors too, never as exceptions.
      {device(R"(, "seed": 1e999999999)"), "number overflow parsing '1e999999999'"},
      {std::string(100'000, '[') + std::string(100'000, ']'), "nested deeper than 16 levels"},
      {device(R"(, "channels": [)" + std::string(100'000, '[') + std::string(100'000, ']') + "]"), "nested deeper than"},
  };
  // Every case must fail, and its error must contain the expected text. The JSON is streamed into
  // each failure so the broken case can be told apart.
  for (const Case& c : cases) {
    ConfigResult result = parse_config(c.json);
    EXPECT_FALSE(result.ok()) << c.json;
    EXPECT_THAT(result.error, HasSubstr(c.message)) << c.json;
  }
}

// Pad 7 may appear twice when both entries carry different secondary addresses (96 and 97). The
// table above rejects pad 7 twice when one entry has no "sad".
TEST(config_test, secondary_addresses_may_share_a_primary) {
  ConfigResult result = parse_config(R"({"boards": [{"board": 0, "pad": 0, "devices": [
      {"pad": 7, "sad": 96}, {"pad": 7, "sad": 97}]}]})");
  EXPECT_TRUE(result.ok()) << result.error;
}

// A load failure prefixes the error with the file's path. A parse error inside the file also
// reports the line where it happened.
TEST(config_test, file_errors_name_the_file) {
  std::string missing = ::testing::TempDir() + "gpibsim-no-such-file.json";
  EXPECT_THAT(load_config(missing).error, HasSubstr(missing + ": cannot read the file"));

  std::string broken = ::testing::TempDir() + "gpibsim-broken.json";
  std::ofstream(broken) << "{\n  \"boards\": [\n    {\"board\": 0 \"pad\": 0}\n  ]\n}\n";
  ConfigResult result = load_config(broken);
  EXPECT_THAT(result.error, HasSubstr(broken));
  EXPECT_THAT(result.error, HasSubstr("line 3"));
}

}  // namespace
}  // namespace gpibsim
