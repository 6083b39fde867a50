// zdx end to end: the built program, run as a separate process on the simulated bus, with
// a registry of each test's own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "com/registration.h"
#include "com/registry.h"
#include "gpib/qor_ni488_ids.h"
#include "io/io_ids.h"
#include "registry_fixture.h"
#include "zdx_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zdx::test::EnvChanges;
using zdx::test::lines_of;
using zdx::test::Outcome;

const fs::path kProgram = ZDX_PROGRAM;
// The component is expected in the lib folder beside the program's folder. weakly_canonical
// resolves the "..", so registered_library() can be compared with it directly.
const fs::path kComponent = fs::weakly_canonical(kProgram.parent_path() / "../lib" / ZDX_GPIB_COMPONENT_FILE);

// Device 7 has no identity of its own and reports the simulator's defaults. Device 9 names its own
// model, serial and firmware, so a test can tell which of the two answered.
constexpr std::string_view kTwoInstruments = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7},
  {"pad": 9, "model": "47310A", "serial": "US40020202", "firmware": "A.03.10"}]}]})";
// A fault entry matches a command text sent to device 7 and names how the simulated bus misbehaves
// on it; here the amplitude query times out.
constexpr std::string_view kTimeoutOnVPP = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "faults": [{"match": ":MEAS:VPP?", "kind": "timeout"}]}]}]})";
constexpr std::string_view kGarbledIdentity = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "faults": [{"match": "*IDN?", "kind": "garble"}]}]}]})";
constexpr std::string_view kTruncatedIdentity = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "faults": [{"match": "*IDN?", "kind": "truncate"}]}]}]})";
// The instrument takes the identification badly: a command error and a query error.
constexpr std::string_view kDeviceErrorOnIdentify = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "faults": [{"match": "*IDN?", "kind": "device_error", "esr": 36}]}]}]})";
// An unknown device key, which the configuration check rejects, naming its location
// boards[0].devices[0].
constexpr std::string_view kUnknownKey = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "colour": "red"}]}]})";

// Each test uses the fixture's folder dir() as registry location, working folder of zdx, and home
// of its configuration files and traces.
class zdx_test : public com::test::RegistryFixture {
 protected:
  // Every variable zdx reads is set or removed, so the developer's own settings never leak in.
  Outcome zdx(const std::vector<std::string>& args, EnvChanges changes = {},
              zdx::test::Stdout where = zdx::test::Stdout::file) {
    EnvChanges env = zdx::test::clean_environment(dir());
    // Changes overlay the clean environment by key, so a test can also remove or replace
    // QOR_REGISTRY itself.
    for (auto& [name, value] : changes) env[name] = value;
    return zdx::test::run_program(kProgram.string(), args, env, dir(), where);
  }

  std::string config(std::string_view name, std::string_view text) {
    auto path = dir() / name;
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // handed to zdx.
    std::ofstream(path) << text;
    return path.string();
  }

  // An empty path means either no registry could be read or the bus component's class is not
  // registered.
  static fs::path registered_library() {
    auto root = com::registry::read();
    if (!root) return {};
    auto info = com::find_class(*root, gpib::CLSID_QorNI488);
    return info ? info->library : fs::path();
  }
};

// True when text holds nothing that a terminal would take as a control: no C0 control but
// the line feed, no DEL, no C1 control in UTF-8.
bool terminal_safe(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    // Bytes 0xC2 0x80 through 0xC2 0x9F encode U+0080 to U+009F; for example "\xC2\x9B" fails,
    // while other multibyte UTF-8 passes.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
  }
  return true;
}

// Where a line stands in the text, or -1.
long position(const std::vector<std::string>& lines, std::string_view wanted) {
  // Matches by substring and returns the first hit, so tests can assert that one line sits
  // directly below another.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(wanted) != l.npos; });
  return it == lines.end() ? -1 : it - lines.begin();
}

TEST_F(zdx_test, identify_prints_the_identity_of_the_chosen_instrument) {
  auto two = config("two.json", kTwoInstruments);
  // The cases choose the instrument by default, by --sim-config with -r, and by environment alone.
  // In the last case QOR_RESOURCE names device 9 yet --resource chooses device 7, so the option
  // wins over the environment.
  struct Case {
    std::vector<std::string> args;
    EnvChanges env;
    std::string model, serial, firmware;
  } cases[] = {
      {{"--sim", "identify"}, {}, "47310B", "US40010101", "A.04.00"},
      {{"--sim", "--sim-config", two, "identify", "-r", "GPIB0::9::INSTR"}, {}, "47310A", "US40020202", "A.03.10"},
      {{"--sim", "identify"}, {{"QOR_GPIBSIM_CONFIG", two}, {"QOR_RESOURCE", "GPIB0::9::INSTR"}}, "47310A",
       "US40020202", "A.03.10"},
      {{"--sim", "identify", "--resource=GPIB0::7::INSTR", "--timeout", "2000", "--detect-device-errors"},
       {{"QOR_GPIBSIM_CONFIG", two}, {"QOR_RESOURCE", "GPIB0::9::INSTR"}}, "47310B", "US40010101", "A.04.00"},
  };
  for (const auto& c : cases) {
    auto run = zdx(c.args, c.env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto lines = lines_of(run.out);
    // Exactly seven lines: four fixed fields, options and modules whose contents are not checked,
    // and the mode.
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "Manufacturer: Corvane Technologies");
    EXPECT_EQ(lines[1], "Model: " + c.model);
    EXPECT_EQ(lines[2], "Serial number: " + c.serial);
    EXPECT_EQ(lines[3], "Firmware version: " + c.firmware);
    EXPECT_TRUE(lines[4].starts_with("Options:")) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("Modules: ")) << lines[5];
    EXPECT_EQ(lines[6], "Mode: osc");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(zdx_test, identify_json_holds_every_field) {
  auto run = zdx({"--sim", "--json", "identify"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto object = json::parse(run.out);
  EXPECT_EQ(object["command"], "identify");
  // With no -r given, the default simulated bus's only instrument is the resource named.
  EXPECT_EQ(object["resource"], "GPIB0::7::INSTR");
  EXPECT_EQ(object["manufacturer"], "Corvane Technologies");
  EXPECT_EQ(object["model"], "47310B");
  EXPECT_EQ(object["serial_number"], "US40010101");
  EXPECT_EQ(object["firmware_version"], "A.04.00");
  EXPECT_TRUE(object["options"].is_array());
  EXPECT_EQ(object["modules"].size(), 2u);
  EXPECT_EQ(object["mode"], "osc");
}

TEST_F(zdx_test, resources_lists_every_listening_instrument) {
  auto two = config("two.json", kTwoInstruments);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--sim", "--sim-config", two, "resources"}, "GPIB0::7::INSTR\nGPIB0::9::INSTR\n"},
      {{"--sim", "--sim-config", two, "resources", "GPIB0"}, "GPIB0::7::INSTR\nGPIB0::9::INSTR\n"},
      {{"--sim", "resources"}, "GPIB0::7::INSTR\n"},
      {{"--sim", "resources", "ASRL*"}, ""},
  };
  // The GPIB0 filter lists the same two resources. The default bus has only pad 7. ASRL* matches
  // nothing yet still exits 0 with empty output.
  for (const auto& c : cases) {
    auto run = zdx(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  auto run = zdx({"--sim", "--sim-config", two, "--json", "resources"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto object = json::parse(run.out);
  EXPECT_EQ(object["command"], "resources");
  // With no expression given, the JSON reports GPIB* as the one used.
  EXPECT_EQ(object["expression"], "GPIB*");
  EXPECT_EQ(object["resources"], json::array({"GPIB0::7::INSTR", "GPIB0::9::INSTR"}));
}

// Where each wanted line stands in the description, in that order below the first line,
// the first of them right below it.
void expect_layers(const std::string& err, const std::vector<std::string>& wanted) {
  auto lines = lines_of(err);
  long last = 0;
  for (const auto& w : wanted) {
    // std::min keeps the start inside the vector when the previous match was the last line; the
    // search then finds nothing and the assertion reports it.
    auto it = std::find_if(lines.begin() + std::min<long>(last + 1, std::ssize(lines)), lines.end(),
                           [&](const auto& l) { return l.find(w) != l.npos; });
    ASSERT_NE(it, lines.end()) << w << " after line " << last << " in\n" << err;
    long at = it - lines.begin();
    // Only the first wanted text can see last == 0, since every later match is at index 1 or more.
    if (last == 0) {
      EXPECT_EQ(at, 1) << err;
    }
    last = at;
  }
}

TEST_F(zdx_test, failures_exit_1_with_the_layered_description) {
  auto timeout = config("timeout.json", kTimeoutOnVPP);
  auto nowhere = (dir() / "no-such-libgpib.so").string();
  // The outermost layer of every connect failure.
  const std::string connect = "CQorOrmelinZDXServer::Connect method failed.";
  struct Case {
    std::vector<std::string> args;
    EnvChanges env;
    std::string code;
    std::vector<std::string> layers;
  } cases[] = {
      {{"--sim", "-r", "GPIB12::3", "identify"},
       {},
       "",
       {connect, "CQorConnectObject::CreateIO method failed.", "Bad Connect String"}},
      {{"identify"},
       {{"QOR_GPIB_LIBRARY", nowhere}},
       "",
       {connect, "CQorConnectObject::CreateIO method failed.", "Could not load NI-488.2 Library."}},
      {{"--sim", "--sim-config", timeout, "--timeout", "300", "call", "Measure.Amplitude.VPP", "1"},
       {},
       "0x80004005",
       {"CCore47310::VPP method failed.", "Timeout occurred"}},
      {{"--sim", "call", "Utilities.SaveState", "10"},
       {},
       "0x8000FFFF",
       {"SaveState method failed.", "The StateNumber (10) is not valid for the currently connected instrument."}},
      {{"--sim", "call", "Channels.Item(5).Enabled"}, {}, "0x80004005", {"CChannels47310::Item method failed."}},
      {{"--sim", "call", "Measure.Frobnicate"}, {}, "0x80020006", {"The object has no member 'Frobnicate'."}},
      {{"--sim", "call", "Utilities.SaveState"}, {}, "0x8002000F", {"Argument 1 of 'SaveState' may not be left out."}},
      {{"--sim", "resources", "GPIBX"},
       {},
       "0x80040503",
       {"Incorrect GPIB expression, must be in form of \"GPIB[0-9][*]\"."}},
  };
  // The cases are a malformed resource, an unloadable bus library, a bus timeout, an instrument
  // rejection, channel 5 of four, an unknown member, a missing argument and a bad resource
  // expression.
  for (const auto& c : cases) {
    auto run = zdx(c.args, c.env);
    // Labels any failure with the case's innermost layer.
    SCOPED_TRACE(c.layers.back());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    auto lines = lines_of(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("failed with 0x8"), std::string::npos) << run.err;
    // An empty code matches any text, since find("") returns 0, so the first two cases check only
    // the generic "failed with 0x8".
    EXPECT_NE(lines[0].find(c.code), std::string::npos) << run.err;
    expect_layers(run.err, c.layers);
  }
}

TEST_F(zdx_test, a_timeout_names_the_timeout_the_bus_kept) {
  auto timeout = config("timeout.json", kTimeoutOnVPP);
  struct Case {
    std::string timeout, hint;
  } cases[] = {
      {"250", "the I/O timeout was 300 ms (250 ms rounded up to the next step of the bus timeout table)"},
      {"300", "the I/O timeout was 300 ms;"},
  };
  // The bus keeps only timeouts found in its table. 250 ms becomes 300 ms and the hint says why,
  // while 300 ms is kept as given, with no rounding note.
  for (const auto& c : cases) {
    auto run = zdx({"--sim", "--sim-config", timeout, "--timeout", c.timeout, "call", "Measure.Amplitude.VPP", "1"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("hint: " + c.hint), std::string::npos) << run.err;
  }
  // Help for --timeout must say both that 0 disables the limit and that values are rounded up.
  auto help = zdx({"identify", "--help"});
  EXPECT_NE(help.out.find("0 waits for ever"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("rounded up to the next step"), std::string::npos) << help.out;
}

// A reply that is not an identification says so in the user's terms above the field
// list's count, with the reply quoted, shortened and escaped.
TEST_F(zdx_test, a_garbled_identification_is_named_and_shown_safely) {
  struct Case {
    std::string_view config;
    std::string quoted, count;
  } cases[] = {
      {kGarbledIdentity, "reply \"\\xC3\\xEF", "Field index 1 is out of range; the reply has 1 fields."},
      {kTruncatedIdentity, "reply \"Corvane Technologies,47\"",
       "Field index 2 is out of range; the reply has 2 fields."},
  };
  for (const auto& c : cases) {
    auto run = zdx({"--sim", "--sim-config", config("faulty.json", c.config), "identify"});
    EXPECT_EQ(run.exit_code, 1);
    auto lines = lines_of(run.err);
    auto user_line = position(lines, "The instrument's identification reply");
    // A missing user line gives -1, which is never greater than either result, so this also
    // demands that the line exists.
    EXPECT_GT(user_line, position(lines, "CQorConnectObject::ConnectInstrument method failed.")) << run.err;
    // The field count line must come right after the user line.
    EXPECT_EQ(position(lines, c.count), user_line + 1) << run.err;
    EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("does not have the four fields manufacturer, model, serial number and firmware version."),
              std::string::npos);
    // The garbled reply carries raw bytes, so this proves they are written escaped.
    EXPECT_TRUE(terminal_safe(run.err)) << run.err;
  }
}

// Whatever a user typed or a layer echoed reaches the terminal escaped, in both forms.
TEST_F(zdx_test, control_characters_never_reach_the_terminal) {
  // An ESC-started sequence inside the resource must show up escaped within the quoted name.
  const std::string resource = "X\x1B[31mYZ::1";
  auto run = zdx({"--sim", "-r", resource, "identify"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(terminal_safe(run.err)) << run.err;
  EXPECT_NE(run.err.find("\"X\\x1B[31mYZ::1\""), std::string::npos) << run.err;
  auto json_run = zdx({"--sim", "--json", "-r", resource, "identify"});
  EXPECT_EQ(json_run.exit_code, 1);
  // The description already holds the escaped text; dump() escapes its backslash again, hence two
  // backslashes in the JSON text.
  EXPECT_NE(json::parse(json_run.out)["error"]["description"].dump().find("X\\\\x1B[31m"), std::string::npos)
      << json_run.out;
  // A report's values are the instrument's: escaped in text, as they are in JSON.
  auto odd = config("odd.json", R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 7, "serial": "US\u001b[2J01"}]}]})");
  auto report = zdx({"--sim", "--sim-config", odd, "identify"});
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("Serial number: US\\x1B[2J01\n"), std::string::npos) << report.out;
  EXPECT_TRUE(terminal_safe(report.out));
  auto json_report = zdx({"--sim", "--sim-config", odd, "--json", "identify"});
  // JSON keeps the raw ESC because the JSON encoder escapes it itself, while the text report
  // escapes it on its own.
  EXPECT_EQ(json::parse(json_report.out)["serial_number"], "US\x1B[2J01");
  // A usage error echoes the unknown command. The control sequence in it must arrive escaped, with
  // exit 2 as for any usage error.
  auto usage = zdx({"iden\x1B]0;owned\x07tify"});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_TRUE(terminal_safe(usage.err)) << usage.err;
  EXPECT_NE(usage.err.find("unknown command \"iden\\x1B]0;owned\\x07tify\""), std::string::npos) << usage.err;
}

TEST_F(zdx_test, detect_device_errors_checks_the_event_status_after_identifying) {
  auto faulty = config("device-error.json", kDeviceErrorOnIdentify);
  // The simulated bus writes each command it sends to this trace. The file is removed before each
  // run so an earlier record never counts.
  auto trace = dir() / "trace.jsonl";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"--sim", "--sim-config", faulty, "identify"}, 0},
      {{"--sim", "--sim-config", faulty, "identify", "--detect-device-errors"}, 1},
      {{"--sim", "identify", "--detect-device-errors"}, 0},
  };
  // Without the flag, the configured device error goes unnoticed (exit 0). With it, the error
  // fails the run (exit 1). A bus without the fault passes the check (exit 0).
  for (const auto& c : cases) {
    std::filesystem::remove(trace);
    auto run = zdx(c.args, {{"QOR_GPIBSIM_TRACE", trace.string()}});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    std::ifstream in(trace);
    std::string sent((std::istreambuf_iterator<char>(in)), {});
    // Only the second and third cases end with --detect-device-errors, and only they may send
    // *ESR?.
    bool detecting = c.args.back() == "--detect-device-errors";
    EXPECT_EQ(sent.find("\"*ESR?\"") != std::string::npos, detecting) << sent;
    if (c.exit_code == 0) continue;
    EXPECT_EQ(run.out, "");
    auto lines = lines_of(run.err);
    // Both flagged errors must be listed on the two lines right after the heading.
    auto errors = position(lines, "Instrument Errors:  The following device errors were detected:");
    EXPECT_GT(errors, 0) << run.err;
    EXPECT_EQ(position(lines, "Command Error"), errors + 1) << run.err;
    EXPECT_EQ(position(lines, "Query Error"), errors + 2) << run.err;
  }
}

// Output that did not arrive fails the run, and a closed standard output is never replaced
// by a file zdx opens (here the simulated bus's trace).
TEST_F(zdx_test, lost_output_exits_1_with_the_reason) {
  using zdx::test::Stdout;
  // The trace makes zdx open a file of its own. With descriptor 1 closed, open returns the lowest
  // free descriptor, so the trace could land on 1.
  auto trace = dir() / "trace.jsonl";
  struct Case {
    Stdout where;
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {Stdout::full, {"--sim", "identify"}, "No space left on device"},
      {Stdout::full, {"--sim", "--json", "identify"}, "No space left on device"},
      {Stdout::full, {"--help"}, "No space left on device"},
      {Stdout::broken_pipe, {"--sim", "identify"}, "Broken pipe"},
      {Stdout::closed, {"--sim", "identify"}, "it was closed when zdx started"},
      {Stdout::closed, {"--sim", "--json", "resources"}, "it was closed when zdx started"},
  };
  // full and broken_pipe make writes fail with ENOSPC and EPIPE, named by their system message;
  // closed is reported as found at startup.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::filesystem::remove(trace);
    auto run = zdx(c.args, {{"QOR_GPIBSIM_TRACE", trace.string()}}, c.where);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("cannot write to standard output: " + c.reason), std::string::npos) << run.err;
    std::ifstream in(trace);
    std::string traced((std::istreambuf_iterator<char>(in)), {});
    // Neither text nor JSON report content may appear in the trace, which would mean output went
    // into the file on descriptor 1.
    EXPECT_EQ(traced.find("Manufacturer:"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("\"command\""), std::string::npos) << traced;
  }
  // A failure told on standard error keeps its own status and message.
  auto run = zdx({"--sim", "-r", "GPIB0::3::INSTR", "identify"}, {}, Stdout::closed);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("No Listeners"), std::string::npos) << run.err;
}

TEST_F(zdx_test, a_missing_bus_library_suggests_the_simulated_bus) {
  // The library file does not exist, so loading it fails outright.
  auto run = zdx({"identify"}, {{"QOR_GPIB_LIBRARY", (dir() / "none.so").string()}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("--sim"), std::string::npos) << run.err;
}

TEST_F(zdx_test, an_incomplete_bus_library_is_told_from_a_missing_one) {
  // A library that loads but lacks one entry point must get the incomplete message, never the
  // not-found one.
  auto run = zdx({"identify"}, {{"QOR_GPIB_LIBRARY", FAKE_NI488_WITHOUT_TRIGGERLIST}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("was found but lacks the entry point \"TriggerList\"."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("found but incomplete"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("no NI-488.2 library was found"), std::string::npos) << run.err;
}

TEST_F(zdx_test, json_failure_is_one_object_with_code_and_description) {
  // The same malformed resource as in the failures test. The JSON object goes to standard output
  // while standard error still gets a message.
  auto run = zdx({"--sim", "--json", "-r", "GPIB12::3", "identify"});
  EXPECT_EQ(run.exit_code, 1);
  auto object = json::parse(run.out);
  EXPECT_EQ(object["command"], "identify");
  EXPECT_TRUE(object["error"]["code"].get<std::string>().starts_with("0x8"));
  auto description = object["error"]["description"];
  ASSERT_TRUE(description.is_array());
  ASSERT_GE(description.size(), 2u);
  EXPECT_EQ(description[0], "CQorOrmelinZDXServer::Connect method failed.");
  EXPECT_FALSE(run.err.empty());
}

TEST_F(zdx_test, usage_errors_exit_2_with_the_usage_line) {
  // The cases cover a missing or unknown command, unknown long and short options, and a timeout
  // that is not a number, negative or too large. They also cover options lacking or refusing
  // values, surplus arguments, options foreign to a command, --sim-config without --sim, and
  // malformed member paths and arguments.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"identify", "--frobnicate"}, "unknown option --frobnicate"},
      {{"identify", "-x"}, "unknown option -x"},
      {{"identify", "--timeout", "soon"}, "--timeout needs a whole number"},
      {{"identify", "--timeout", "-5"}, "--timeout needs a whole number"},
      {{"identify", "--timeout", "99999999999"}, "--timeout needs a whole number"},
      {{"identify", "--timeout"}, "option --timeout needs a value (MS)"},
      {{"identify", "-r"}, "option -r needs a value (NAME)"},
      {{"identify", "--sim=yes"}, "option --sim takes no value"},
      {{"identify", "extra"}, "unexpected argument \"extra\""},
      {{"resources", "GPIB0", "GPIB1"}, "unexpected argument \"GPIB1\""},
      {{"resources", "-r", "GPIB0::7::INSTR"}, "option --resource does not apply to resources"},
      {{"identify", "--sim-config", "bus.json"}, "add --sim"},
      {{"call"}, "missing argument"},
      {{"call", "Channels..Count"}, "the member path \"Channels..Count\" needs a member name"},
      {{"call", "Channels.Item(2"}, "lacks a closing ')'"},
      {{"set", "Utilities.PanelLock"}, "missing argument"},
      {{"setup", "copy", "x.bin"}, "setup needs \"read\" or \"write\""},
      {{"waveform", "--channel", "1", "--all"}, "give one of them"},
      {{"waveform", "--channel", "9"}, "--channel needs a channel from 1 to 4"},
      {{"screen", "x.png", "--format", "pcx"}, "--format needs an image format"},
      {{"screen", "x.png", "--channel", "1"}, "option --channel does not apply to screen"},
  };
  for (const auto& c : cases) {
    auto run = zdx(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: zdx"), std::string::npos) << run.err;
  }
  // With --json, a usage error goes to standard output as an object whose error.usage text names
  // --timeout.
  auto run = zdx({"--json", "identify", "--timeout", "soon"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(json::parse(run.out)["error"]["usage"].get<std::string>().find("--timeout"), std::string::npos);
}

TEST_F(zdx_test, help_and_version_need_no_instrument) {
  struct Case {
    std::vector<std::string> args;
    std::string wanted;
  } cases[] = {
      {{"--version"}, "zdx 0."},
      {{"--help"}, "resources"},
      {{"-h"}, "identify"},
      {{"identify", "--help"}, "--detect-device-errors"},
      {{"resources", "-h"}, "[EXPR]"},
  };
  for (const auto& c : cases) {
    // The bus library points nowhere, so any attempt to load it would fail; exit 0 proves help and
    // version load none.
    auto run = zdx(c.args, {{"QOR_GPIB_LIBRARY", "/nowhere"}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(c.wanted), std::string::npos) << run.out;
  }
}

TEST_F(zdx_test, a_bad_simulator_configuration_is_reported_before_connecting) {
  auto bad = config("bad.json", kUnknownKey);
  // The same bad file reaches zdx once through QOR_GPIBSIM_CONFIG and once through --sim-config;
  // an empty change set marks the option case.
  for (const auto& env : {EnvChanges{}, EnvChanges{{"QOR_GPIBSIM_CONFIG", bad}}}) {
    std::vector<std::string> args{"--sim", "identify"};
    if (env.empty()) args = {"--sim", "--sim-config", bad, "identify"};
    auto run = zdx(args, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(bad), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("boards[0].devices[0]"), std::string::npos) << run.err;
  }
  // Each reason once: zdx reports it, the library it asked says nothing of its own.
  const std::vector<std::pair<std::string, std::string>> reasons{
      {config("unknown.json", kUnknownKey), R"(unknown key "colour")"},
      {config("overflow.json", R"({"boards": [{"board": 0, "pad": 1e999999999}]})"), "number overflow"},
      {config("deep.json", std::string(50'000, '[') + std::string(50'000, ']')), "nested deeper than"},
      {dir().string(), "it is a folder"},
  };
  for (const auto& [file, reason] : reasons) {
    auto run = zdx({"--sim", "--sim-config", file, "identify"});
    EXPECT_EQ(run.exit_code, 1);
    std::size_t first = run.err.find(reason);
    EXPECT_NE(first, std::string::npos) << run.err;
    // A second occurrence after the first would mean the library's own message was printed as
    // well.
    EXPECT_EQ(run.err.find(reason, first + 1), std::string::npos) << run.err;
  }
  auto missing = zdx({"--sim", "--sim-config", (dir() / "absent.json").string(), "resources"});
  EXPECT_EQ(missing.exit_code, 1);
  // A missing file must be named in the message.
  EXPECT_NE(missing.err.find("absent.json"), std::string::npos) << missing.err;
}

TEST_F(zdx_test, registers_its_component_when_missing_or_stale) {
  // The fixture's registry starts with no registration, so the first run must write one pointing
  // at kComponent.
  ASSERT_EQ(registered_library(), fs::path());
  ASSERT_EQ(zdx({"--sim", "resources"}).exit_code, 0);
  EXPECT_EQ(registered_library(), kComponent);

  // A registration left by another build: the class at a library that is not ours.
  com::ClassRegistration stale{gpib::CLSID_QorNI488, std::string(gpib::kProgIDVersioned),
                               std::string(gpib::kProgID), "stale", "/nowhere/libqorni488.so"};
  ASSERT_EQ(com::registry::update([&](com::registry::Key& root) { return com::register_class(root, stale); }),
            com::S_OK);
  // zdx must notice that the registered library differs and rewrite it to kComponent.
  auto run = zdx({"--sim", "identify"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(registered_library(), kComponent);

  // Registered where it should be: the registry is only read.
  auto written = fs::last_write_time(registry_file());
  ASSERT_EQ(zdx({"--sim", "resources"}).exit_code, 0);
  EXPECT_EQ(fs::last_write_time(registry_file()), written);
}

TEST_F(zdx_test, without_QOR_REGISTRY_it_keeps_a_registry_of_its_own) {
  auto home = dir() / "home", data = dir() / "data";
  // With QOR_REGISTRY removed, zdx keeps its registry beside the program's folder. HOME and
  // XDG_DATA_HOME point at folders that do not exist and must stay absent, so nothing is written
  // under them.
  auto run = zdx({"--sim", "resources"},
                 {{"QOR_REGISTRY", std::nullopt}, {"HOME", home.string()}, {"XDG_DATA_HOME", data.string()}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(kProgram.parent_path() / "../registry/classes.json"));
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(zdx_test, call_prints_the_result_and_each_output_by_name) {
  auto vpp = zdx({"--sim", "call", "Measure.Amplitude.VPP", "1"});
  ASSERT_EQ(vpp.exit_code, 0) << vpp.err;
  auto lines = lines_of(vpp.out);
  ASSERT_EQ(lines.size(), 2u) << vpp.out;
  ASSERT_TRUE(lines[0].starts_with("Value: ")) << lines[0];
  // substr(7) drops "Value: ", seven characters; the simulated amplitude must be positive.
  EXPECT_GT(std::stod(lines[0].substr(7)), 0.0);
  // Output parameters follow the result, each as name and value.
  EXPECT_EQ(lines[1], "ErrorMsg: 0, Result correct. No problem found.");

  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"call", "Channels.Item(2).Enabled"}, "Value: False\n"},
      {{"call", "Channels.Count"}, "Value: 4\n"},
      {{"call", "GetInstrumentMode"}, "Value: 0\n"},
      {{"call", "Utilities.SaveState", "3"}, ""},
      {{"set", "Channels.Item(2).Enabled", "True"}, ""},
      {{"set", "Utilities.RangeChecking", "false"}, ""},
  };
  // Each case gets --sim prepended, and c.args[1] is the member path used as the failure label.
  // Members returning nothing, and every set, print nothing.
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.begin(), "--sim");
    auto run = zdx(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[1];
  }

  auto json_run = zdx({"--sim", "--json", "call", "Measure.Amplitude.VPP", "1"});
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  auto object = json::parse(json_run.out);
  EXPECT_EQ(object["command"], "call");
  EXPECT_EQ(object["path"], "Measure.Amplitude.VPP");
  // In JSON the result is a number, and outputs sit under out by name.
  EXPECT_TRUE(object["result"].is_number());
  EXPECT_EQ(object["out"]["ErrorMsg"], "0, Result correct. No problem found.");
}

TEST_F(zdx_test, an_invalid_state_number_is_the_instruments_failure) {
  auto run = zdx({"--sim", "--json", "call", "Utilities.SaveState", "10"});
  EXPECT_EQ(run.exit_code, 1);
  auto error = json::parse(run.out)["error"];
  // The instrument's rejection keeps its own code in JSON, the same one the text form shows.
  EXPECT_EQ(error["code"], "0x8000FFFF");
  auto description = error["description"].dump();
  EXPECT_NE(description.find("The StateNumber (10) is not valid for the currently connected instrument."),
            std::string::npos)
      << description;
}

// The numbers of a CSV row read back exactly: what the table holds is what the file says.
void expect_waveform_csv(const std::string& text, const std::string& heading) {
  auto lines = lines_of(text);
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines[0], heading);
  // Checks rows 1, 98, 195 and so on, every 97th row, rather than all of them.
  for (std::size_t i = 1; i < lines.size(); i += 97) {
    auto comma = lines[i].find(',');
    ASSERT_NE(comma, std::string::npos) << lines[i];
    for (auto field : {lines[i].substr(0, comma), lines[i].substr(comma + 1)}) {
      std::size_t used = 0;
      double v = std::stod(field, &used);
      // used equals the length only when stod consumed the whole field.
      EXPECT_EQ(used, field.size()) << field;
      // fmt's {} writes the shortest text that reads back to the same double. Equality therefore
      // means the file holds each value in exactly that form; extra digits or padding would fail.
      EXPECT_EQ(fmt::format("{}", v), field);
    }
  }
}

TEST_F(zdx_test, waveform_writes_the_client_table_as_csv) {
  auto file = dir() / "w.csv";
  auto run = zdx({"--sim", "waveform", "--all", "-o", file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Points: 4096"), std::string::npos) << run.out;
  std::ifstream in(file);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  expect_waveform_csv(written, "Time,Chan1");
  // 4096 points plus the heading line.
  EXPECT_EQ(lines_of(written).size(), 4097u);

  auto to_stdout = zdx({"--sim", "waveform"});
  ASSERT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
  // Without -o the same CSV goes to standard output, and the --all table here holds only Chan1.
  EXPECT_EQ(to_stdout.out, written);
  auto channel = zdx({"--sim", "waveform", "--channel", "1"});
  ASSERT_EQ(channel.exit_code, 0) << channel.err;
  expect_waveform_csv(channel.out, "Time,Chan1");

  auto json_run = zdx({"--sim", "--json", "waveform", "-o", file.string()});
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  auto object = json::parse(json_run.out);
  EXPECT_EQ(object["columns"], json::array({"Time", "Chan1"}));
  // points arrives as a string, not a number.
  EXPECT_EQ(object["points"], "4096");

  // Channel 2 reads False for Enabled on the default simulated bus, so asking for its waveform
  // fails.
  auto off = zdx({"--sim", "waveform", "--channel", "2"});
  EXPECT_EQ(off.exit_code, 1);
  EXPECT_NE(off.err.find("is not enabled"), std::string::npos) << off.err;
}

TEST_F(zdx_test, screen_and_setup_write_whole_files) {
  auto image = dir() / "out.png";
  auto run = zdx({"--sim", "screen", image.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream png(image, std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  // The eight-byte PNG file signature.
  EXPECT_EQ(head, "\x89PNG\r\n\x1A\n");
  auto gif = dir() / "screen.img";
  // The format option decides the image type, whatever the file's extension.
  ASSERT_EQ(zdx({"--sim", "screen", gif.string(), "--format", "gif"}).exit_code, 0);
  std::ifstream gif_in(gif, std::ios::binary);
  std::string gif_head(3, '\0');
  gif_in.read(gif_head.data(), 3);
  EXPECT_EQ(gif_head, "GIF");

  auto setup = dir() / "setup.bin";
  auto read = zdx({"--sim", "setup", "read", setup.string()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  ASSERT_GT(fs::file_size(setup), 2u);
  std::ifstream block(setup, std::ios::binary);
  // The setup file is a block starting with '#', and setup write sends it back whole.
  EXPECT_EQ(block.get(), '#');
  auto write = zdx({"--sim", "setup", "write", setup.string()});
  EXPECT_EQ(write.exit_code, 0) << write.err;

  // Files that cannot be used change nothing and say why.
  for (const auto& bad : {dir() / "absent.bin", dir()}) {
    auto refused = zdx({"--sim", "setup", "write", bad.string()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("Cannot read"), std::string::npos) << refused.err;
  }
  auto into_folder = zdx({"--sim", "setup", "read", dir().string()});
  EXPECT_EQ(into_folder.exit_code, 1);
  EXPECT_NE(into_folder.err.find("Cannot write"), std::string::npos) << into_folder.err;
}

TEST_F(zdx_test, errors_and_selftest_report_the_instrument) {
  auto errors = zdx({"--sim", "errors"});
  EXPECT_EQ(errors.exit_code, 0) << errors.err;
  EXPECT_EQ(errors.out, "No errors.\n");
  auto selftest = zdx({"--sim", "--json", "selftest"});
  EXPECT_EQ(selftest.exit_code, 0) << selftest.err;
  // The self-test result comes as the string "0".
  EXPECT_EQ(json::parse(selftest.out)["result"], "0");
}

TEST_F(zdx_test, demo_measures_and_writes_its_files) {
  auto folder = dir() / "demo";
  auto run = zdx({"--sim", "demo", folder.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Model: 47310B"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Peak-to-peak voltage: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" V (0, Result correct."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Wrote " + (folder / "waveform.csv").string()), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Wrote " + (folder / "screen.png").string()), std::string::npos) << run.out;
  EXPECT_GT(fs::file_size(folder / "waveform.csv"), 1000u);
  EXPECT_GT(fs::file_size(folder / "screen.png"), 100u);
  // The second run reuses the folder, so it must succeed over the files the first run wrote.
  auto json_run = zdx({"--sim", "--json", "demo", folder.string()});
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  auto object = json::parse(json_run.out);
  // Exactly the two files the text output names.
  EXPECT_EQ(object["files"].size(), 2u);
  EXPECT_TRUE(object["readings"][0]["value"].is_number());
}

TEST_F(zdx_test, registers_the_server_beside_its_component) {
  ASSERT_EQ(zdx({"--sim", "identify"}).exit_code, 0);
  auto root = com::registry::read();
  ASSERT_TRUE(root);
  // The server's class is found through its ProgID, and its library must sit in the same folder as
  // the bus component.
  auto clsid = com::clsid_from_prog_id(*root, "QorOrmelinZDXServer.QorOrmelinZDXServer");
  ASSERT_TRUE(clsid);
  auto info = com::find_class(*root, *clsid);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->library.parent_path(), kComponent.parent_path());
}

}  // namespace
