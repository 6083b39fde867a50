// Runs the built zdx as a user does: a separate process with its own environment, its
// output collected from files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zdx::test {

struct Outcome {
  int exit_code = -1;  // -1: did not exit normally (a crash)
  std::string out, err;
};

// Environment changes for the child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Where the child's standard output goes.
enum class Stdout {
  file,         // a file in the folder, read back into Outcome::out
  closed,       // descriptor 1 closed
  full,         // /dev/full: every flush fails
  broken_pipe,  // a pipe nobody reads, with SIGPIPE ignored as some parents leave it
};

// The environment of a run that sees none of the developer's own settings: the given
// registry, and every other variable zdx reads removed.
EnvChanges clean_environment(const std::filesystem::path& registry);

// Runs program with args in folder (its working folder); its stdout and stderr go to files there.
Outcome run_program(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env,
                    const std::filesystem::path& folder, Stdout where = Stdout::file);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace zdx::test
