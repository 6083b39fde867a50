// Cli: one run of zdx from its words to its exit status: parse, answer help and version,
// prepare the process (registry, simulated bus, sibling registrations), run the command,
// and turn every failure into its message and status.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "command_table.h"
#include "output.h"
#include "settings.h"

namespace zdx {

enum ExitStatus : int { kSuccess = 0, kFailure = 1, kUsage = 2 };

struct Installation {
  std::string_view version;
};

class Cli {
 public:
  // out or err may be null: a stream that was closed when zdx started.
  Cli(CommandTable commands, Installation installation, std::FILE* out, std::FILE* err)
      : commands_(std::move(commands)), installation_(installation), out_(out), err_(err) {}

  int run(std::span<const std::string> words);

 private:
  Settings parse(std::span<const std::string> words) const;
  int dispatch(std::span<const std::string> words, Output& output);
  int answer(const Settings& settings, Output& output);
  std::string usage_for(const std::string& command) const;

  CommandTable commands_;
  Installation installation_;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace zdx
