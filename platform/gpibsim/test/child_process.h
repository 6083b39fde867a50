// A piece of a test run in a forked child with a watchdog: a call that hangs (a FIFO that
// never opens) kills the child and fails the test instead of blocking the run, and what the
// child printed on stderr comes back for the test to read.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gpibsim::test {

struct ChildOutcome {
  bool hung = false;  // killed by the watchdog
  int code = -1;      // exit code when it exited
  std::string err;    // its standard error
};

class Child {
 public:
  // Starts `body` at once; its return value becomes the exit code.
  explicit Child(const std::function<int()>& body, unsigned seconds = 20) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpibsim-child-XXXXXX").string();
    const int err = mkstemp(pattern.data());
    if (err < 0) throw std::runtime_error("mkstemp failed");
    err_path_ = pattern;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(err, STDERR_FILENO);
      alarm(seconds);
      const int code = body();
      std::fflush(nullptr);
      _exit(code);
    }
    close(err);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) wait();
  }

  ChildOutcome wait() {
    ChildOutcome outcome;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    outcome.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
    std::ostringstream text;
    text << std::ifstream(err_path_).rdbuf();
    outcome.err = text.str();
    std::error_code ignored;
    std::filesystem::remove(err_path_, ignored);
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  std::string err_path_;
};

}  // namespace gpibsim::test
