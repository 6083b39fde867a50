/*
 * Starts a program in a forked child and collects what it writes. The child's standard error goes
 * to a file in the given folder, and its standard output goes where the test asks. Environment
 * variables are set or removed as given, and the folder becomes the working directory. The parent
 * waits for the child, then reads both files back into an Outcome, and lines_of splits captured
 * text for line-by-line checks.
 */
#include "zdx_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zdx::test {

namespace {

// A missing file yields an empty string, as when standard output was closed, full or a pipe.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// In the child: standard output as the test asked for it.
bool redirect_stdout(Stdout where, const std::filesystem::path& out, int pipe_end) {
  switch (where) {
    case Stdout::file: return freopen(out.c_str(), "w", stdout) != nullptr;
    case Stdout::closed: return close(STDOUT_FILENO) == 0;
    case Stdout::full: return freopen("/dev/full", "w", stdout) != nullptr;
    case Stdout::broken_pipe:
      // Because SIGPIPE is ignored, a write to the pipe that has no reader fails with EPIPE
      // instead of killing the child.
      signal(SIGPIPE, SIG_IGN);
      return dup2(pipe_end, STDOUT_FILENO) == STDOUT_FILENO && close(pipe_end) == 0;
  }
  // Any value not handled above makes the child exit with 127.
  return false;
}

}  // namespace

EnvChanges clean_environment(const std::filesystem::path& registry) {
  return {{"QOR_REGISTRY", registry.string()},
          {"QOR_GPIB_LIBRARY", std::nullopt},
          {"QOR_GPIBSIM_CONFIG", std::nullopt},
          {"QOR_GPIBSIM_TRACE", std::nullopt},
          {"QOR_RESOURCE", std::nullopt}};
}

Outcome run_program(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env,
                    const std::filesystem::path& folder, Stdout where) {
  auto out = folder / "stdout", err = folder / "stderr";
  // Removed first, so a run that writes no stdout file never reads back an earlier run's output.
  std::filesystem::remove(out);
  // The read end is closed before the child starts, so its writes find no reader.
  int pipe_ends[2] = {-1, -1};
  if (where == Stdout::broken_pipe && (pipe(pipe_ends) != 0 || close(pipe_ends[0]) != 0)) return {};
  // Flushes the parent's stdio buffers so that the child's freopen cannot write them out a second
  // time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Files are opened before chdir so a relative folder still names them; any setup failure exits
    // 127.
    if (!freopen(err.c_str(), "w", stderr) || !redirect_stdout(where, out, pipe_ends[1]) || chdir(folder.c_str()) != 0)
      _exit(127);
    for (const auto& [name, value] : env) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  Outcome o;
  int status = 0;
  // exit_code stays -1 if fork or waitpid fails or if the child ends by a signal.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

// Splits on '\n' with no empty last element: "a\nb\n" gives {"a", "b"}, and "" gives an empty
// vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zdx::test
