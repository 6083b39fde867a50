// Command: one row of the command table. A command names the options it takes beyond the
// global ones, bounds its arguments, and runs with the parsed settings; it reports results
// through the output and fails by throwing launch::Failure.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "output.h"
#include "settings.h"

namespace zdx {

struct Command {
  std::string_view name;
  std::string_view arguments;  // for the usage line: "[EXPR]"
  std::string_view summary;    // one line for the command list
  std::string_view help;       // what it does, for its own help
  std::span<const std::string_view> options;  // long names of the non-global options it takes
  std::size_t min_arguments;
  std::size_t max_arguments;
  void (*run)(const Settings& settings, Output& output);
};

}  // namespace zdx
