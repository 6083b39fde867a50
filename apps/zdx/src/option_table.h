// The options of zdx, as data: each with its names, its value, its help text, whether
// every command takes it, and how it sets the invocation's settings.
#pragma once

#include <span>
#include <string_view>

#include "server/instrumentmode.h"
#include "settings.h"

namespace zdx {

struct OptionSpec {
  std::string_view name;        // long name, without the dashes: "resource"
  char short_name;              // 'r', or 0 for none
  std::string_view value_name;  // "NAME"; empty for a flag
  std::string_view help;
  bool global;  // taken by every command; the others only by the commands that list them
  // Stores the value; throws UsageError when it is unusable. A flag gets an empty value.
  void (*apply)(Settings& settings, std::string_view value);

  bool takes_value() const { return !value_name.empty(); }
};

std::span<const OptionSpec> option_table();
const OptionSpec* find_option(std::string_view name);
const OptionSpec* find_short_option(char name);

// The instrument mode that a --mode value names (osc, eye or tdr); throws UsageError for
// any other name.
server::InstrumentMode instrument_mode(std::string_view name);

// "  -r, --resource NAME   help" lines for the given options, aligned.
std::string option_help(std::span<const OptionSpec* const> options);

}  // namespace zdx
