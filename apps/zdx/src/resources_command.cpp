/*
 * Implements the resources command. run takes the expression from the optional argument and
 * creates the I/O component by ProgID: --io-progid when given, else the default. It asks the
 * component's FindResources for matching names and prints them as a list. names_in turns the
 * component's variant answer into strings.
 */
#include "resources_command.h"

#include <cstdint>
#include <string>
#include <vector>

#include "com/module.h"
#include "com/variant.h"
#include "io/iio.h"
#include "launch/failure.h"

namespace zdx {

namespace {

// Used when no EXPR is given.
constexpr std::string_view kDefaultExpression = "GPIB*";

// The component answers a one-dimensional array of texts, or nothing when it found nothing.
std::vector<std::string> names_in(const com::Variant& names, std::int32_t count) {
  std::vector<std::string> found;
  const auto* array = names.deref().array_if();
  // A non-array answer or a count of zero or less both give an empty list, so finding nothing is
  // not an error.
  if (!array || count <= 0) return found;
  // Walks dimension 0 from its lower to its upper bound and stops once count names are taken. A
  // count of 2 over a five-element array yields the first two; a count above the array's size is
  // bounded by the array.
  for (std::int32_t i = array->lower(0); i <= array->upper(0) && std::ssize(found) < count; ++i) {
    auto element = array->get({i});
    auto text = element ? element->to_text() : com::Result<std::string>::fail(element.hr());
    if (!text) throw launch::Failure(text.hr(), {"The I/O component returned a resource list that is not text."});
    found.push_back(std::move(*text));
  }
  return found;
}

void run(const Settings& settings, Output& output) {
  std::string expression = settings.arguments.empty() ? std::string(kDefaultExpression) : settings.arguments[0];
  auto component = com::create<io::IIO>(settings.io_prog_id.value_or(std::string(kDefaultIOProgID)));
  if (!component) throw launch::Failure::from_error_info(component.hr());
  std::int32_t count = 0;
  com::Variant names;
  launch::check((*component)->FindResources(expression, &count, &names));
  output.detail("expression", expression);
  output.items("resources", names_in(names, count));
}

constexpr std::string_view kOptions[] = {"io-progid"};

}  // namespace

const Command& resources_command() {
  static const Command command{
      "resources",
      "[EXPR]",
      "list the instruments listening on the GPIB boards",
      "Lists the instruments that listen on the GPIB boards, one resource name per line.\n"
      "EXPR is \"GPIB*\" (every board, the default) or \"GPIBn\" (board n).",
      kOptions,
      0,
      1,
      run};
  return command;
}

}  // namespace zdx
