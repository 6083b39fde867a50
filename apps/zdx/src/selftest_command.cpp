/*
 * Implements the selftest command. It calls Utilities.SelfTest through a connected ServerSession
 * and reads the numeric result and the Message out-argument. A non-zero result becomes a Failure
 * carrying that message; otherwise both are printed.
 */
#include "selftest_command.h"

#include <fmt/format.h>

#include "server_session.h"

namespace zdx {

namespace {

void run(const Settings& settings, Output& output) {
  ServerSession server(settings);
  auto test = server.call("Utilities.SelfTest");
  // A call that returned no value counts as result 0, a pass; a missing Message counts as empty
  // text.
  auto result = test.result ? test.result->value.to_i4() : com::Result<std::int32_t>(0);
  const auto* message = test.out("Message");
  auto text = message ? message->to_text() : com::Result<std::string>(std::string());
  if (!result) throw launch::Failure(result.hr(), {"The server returned a self-test result that is not a number."});
  if (*result != 0) {
    std::vector<std::string> lines{fmt::format("The instrument's self test failed with result {}.", *result)};
    // The server's message is added only when it is readable and non-empty, so a bad message never
    // hides the failed result.
    if (text && !text->empty()) lines.push_back(*text);
    throw launch::Failure(com::E_FAIL, std::move(lines));
  }
  output.field("Result", "result", std::to_string(*result));
  output.field("Message", "message", text ? *text : std::string());
}

}  // namespace

const Command& selftest_command() {
  static const Command command{"selftest",
                               "",
                               "run the instrument's self test",
                               "Runs the instrument's self test (up to a minute) and prints its result, 0 when it\n"
                               "passed, and its message. A failed self test exits with status 1.",
                               kConnectionOptions,
                               0,
                               0,
                               run};
  return command;
}

}  // namespace zdx
