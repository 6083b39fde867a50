// UsageError: the command line itself is wrong (unknown command or option, bad number,
// missing value). It carries the usage line of the command it concerns.
#pragma once

#include <stdexcept>
#include <string>

namespace zdx {

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message, std::string command = {})
      : std::runtime_error(message), command_(std::move(command)) {}
  // The command whose usage to show; empty for the program's.
  const std::string& command() const noexcept { return command_; }

 private:
  std::string command_;
};

}  // namespace zdx
