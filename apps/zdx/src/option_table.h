// The options of zdx, as data: each with its names, its value, its help text, whether
// every command takes it, and how it sets the invocation's settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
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

// The server's number of an image format that --format names; throws UsageError for an
// unknown name.
std::int32_t image_format(std::string_view name);
// What SaveScreenImage takes for "by the file name's extension".
inline constexpr std::int32_t kImageByExtension = 100;

// The name of an instrument mode (osc, eye or tdr); the number itself for one without a name.
std::string instrument_mode_name(std::int32_t mode);

// "  -r, --resource NAME   help" lines for the given options, aligned.
std::string option_help(std::span<const OptionSpec* const> options);

}  // namespace zdx
