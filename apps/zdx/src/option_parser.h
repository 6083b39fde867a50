// OptionParser: turns the words of the command line into Settings. Options may stand
// before or after the command name; "--" ends them. Which options a command accepts is
// the command table's business, not the parser's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings.h"

namespace zdx {

class OptionParser {
 public:
  // defaults: the settings the environment chose (QOR_RESOURCE).
  explicit OptionParser(Settings defaults) : settings_(std::move(defaults)) {}

  // Throws UsageError for an unknown option, a missing or unusable value, or a value given
  // to a flag.
  Settings parse(std::span<const std::string> words) &&;

 private:
  void read(std::span<const std::string> words);
  // Each returns how many words it used.
  std::size_t long_option(std::string_view word, std::span<const std::string> rest);
  std::size_t short_option(std::string_view word, std::span<const std::string> rest);
  void positional(std::string_view word);

  Settings settings_;
  bool have_command_ = false;
};

}  // namespace zdx
