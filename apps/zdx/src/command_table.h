// CommandTable: the commands of zdx, looked up by name, checked against what the command
// line gave them, and described for help and usage messages.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "settings.h"

namespace zdx {

class CommandTable {
 public:
  explicit CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {}

  // The command, or a UsageError naming the unknown one.
  const Command& find(std::string_view name) const;
  // The command, or null.
  const Command* lookup(std::string_view name) const;
  // Throws UsageError when an option is not the command's or the arguments do not fit.
  void check(const Command& command, const Settings& settings) const;

  std::string usage() const;
  std::string usage(const Command& command) const;
  std::string help() const;
  std::string help(const Command& command) const;

 private:
  std::vector<Command> commands_;
};

}  // namespace zdx
