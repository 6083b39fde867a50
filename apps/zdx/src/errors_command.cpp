/*
 * Drains the instrument's error queue by calling Utilities.QueryInstrumentError repeatedly. Each
 * entry's "Number" output and text result become one text line and one JSON element.
 */
#include "errors_command.h"

#include <fmt/format.h>

#include "server_session.h"

namespace zdx {

namespace {

// The instrument's queue is short; a queue that never empties is a fault, not a report.
constexpr int kMaxErrors = 100;

void run(const Settings& settings, Output& output) {
  ServerSession server(settings);
  std::vector<std::string> lines;
  auto list = nlohmann::ordered_json::array();
  // The loop stops at the first zero number, at a number that is absent or not convertible
  // (treated as zero), or after kMaxErrors entries.
  for (int i = 0; i < kMaxErrors; ++i) {
    auto entry = server.call("Utilities.QueryInstrumentError");
    const auto* number = entry.out("Number");
    auto code = number ? number->to_i4() : com::Result<std::int32_t>(0);
    if (!code || *code == 0) break;
    // A missing or non-text message is printed as empty text rather than failing.
    auto message = entry.result ? entry.result->value.to_text() : com::Result<std::string>(std::string());
    std::string text = message ? *message : std::string();
    lines.push_back(fmt::format("{}: {}", *code, text));
    list.push_back({{"number", *code}, {"message", text}});
  }
  // "No errors." appears only in the text; the JSON list stays an empty array.
  if (lines.empty()) lines.push_back("No errors.");
  output.structured("errors", lines, std::move(list));
}

}  // namespace

const Command& errors_command() {
  static const Command command{"errors",
                               "",
                               "read and clear the instrument's error queue",
                               "Reads the instrument's error queue until it is empty and prints each entry as\n"
                               "\"number: message\", oldest first (\"No errors.\" when it was empty).",
                               kConnectionOptions,
                               0,
                               0,
                               run};
  return command;
}

}  // namespace zdx
