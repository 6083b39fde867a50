/*
 * Defines zdx call and zdx set. Each one checks the member path before opening a server session,
 * so a bad path is a usage error that needs no connection. Each then turns the remaining words
 * into Variants with argument_value. call reports the result and the output parameters both as
 * "Name: value" lines and as structured fields.
 */
#include "call_command.h"

#include <span>
#include <string>
#include <vector>

#include "argument_text.h"
#include "late_call.h"
#include "server_session.h"
#include "value_text.h"

namespace zdx {

namespace {

// The result's lines come first and the outs follow; every line is attached to the "out" entry,
// while "result" carries only its JSON.
void report(const CallResult& call, Output& output) {
  std::vector<std::string> lines;
  auto outs = nlohmann::ordered_json::object();
  // Without a result, no "result" field is emitted at all.
  if (call.result) {
    lines = value_lines(call.result->name, call.result->value);
    output.structured("result", {}, value_json(call.result->value));
  }
  for (const auto& o : call.outs) {
    auto more = value_lines(o.name, o.value);
    lines.insert(lines.end(), more.begin(), more.end());
    outs[o.name] = value_json(o.value);
  }
  output.structured("out", lines, std::move(outs));
}

void run_call(const Settings& settings, Output& output) {
  const auto& path = settings.arguments.front();
  auto steps = parse_member_path(path);  // a usage error before connecting
  output.detail("path", path);
  ServerSession session(settings);
  // The words after the path, possibly none, are the call's arguments.
  auto words = std::span<const std::string>(settings.arguments).subspan(1);
  report(session.call(path, argument_values(words)), output);
}

void run_set(const Settings& settings, Output& output) {
  const auto& path = settings.arguments[0];
  // The parsed steps are discarded; the call only makes a malformed path fail before connecting.
  parse_member_path(path);
  output.detail("path", path);
  ServerSession session(settings);
  session.put(path, argument_value(settings.arguments[1]));
}

// Shared by both help texts so that call and set describe argument conversion the same way.
constexpr std::string_view kArgumentRule =
    "Arguments, in the path's parentheses or after it, are passed as what they plainly are, and\n"
    "the member converts them as automation does: True and False are booleans; a number in\n"
    "its own shortest form (2, -3, 2.5, 1e-09) is a number; \"quoted\" or 'quoted' words are\n"
    "text; every other word is text as typed (TIME, CHAN1, 007), which a member taking a\n"
    "number reads as one.";

}  // namespace

const Command& call_command() {
  // Function-local statics are built on first use and live for the whole program, so the returned
  // reference stays valid.
  static const std::string help =
      std::string(
          "Connects, then calls a member of the server's object model by name and prints its\n"
          "result and each output parameter, one \"Name: value\" per line (the result text of a\n"
          "reading as \"ErrorMsg\"). PATH names properties separated by dots, each with optional\n"
          "arguments in parentheses, and ends in a method or property:\n"
          "  zdx call Measure.Amplitude.VPP 1\n"
          "  zdx call Channels.Item(2).Enabled\n"
          "  zdx call Timebase.TimebaseScale TIME\n"
          "  zdx call Utilities.SaveState 3\n\n") +
      std::string(kArgumentRule);
  static const Command command{
      "call", "PATH [ARG...]", "call any member of the object model by name", help, kConnectionOptions, 1,
      64,     run_call};
  return command;
}

const Command& set_command() {
  // Built once, like call's help, from its own examples followed by the shared argument rule.
  static const std::string help = std::string(
                                      "Connects, then assigns VALUE to the property at the end of PATH:\n"
                                      "  zdx set Channels.Item(2).Enabled True\n"
                                      "  zdx set Utilities.RangeChecking False\n\n") +
                                  std::string(kArgumentRule);
  static const Command command{
      "set", "PATH VALUE", "assign a property of the object model", help, kConnectionOptions, 2, 2, run_set};
  return command;
}

}  // namespace zdx
