// Tests that need a process of their own: a call that might hang (a watchdog ends it), or a
// check made as a user without privileges.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace com::testing {

struct ChildOutcome {
  bool hung = false;  // killed by the watchdog
  int signal = 0;     // the signal that ended it, if one did
  int code = -1;      // exit code when it exited
  std::string err;    // its standard error, when it was captured
};

// A piece of a test run in a forked child with a watchdog: a child still running after
// `seconds` is killed, so that a hang (a FIFO that never opens) fails the test instead of
// stalling the run. Several children may run at once. With `capture_err`, what the child
// printed on stderr comes back for the test to read.
class Child {
 public:
  // Starts `body` at once; its return value becomes the exit code.
  explicit Child(const std::function<int()>& body, unsigned seconds = 20, bool capture_err = true) {
    int err = -1;
    if (capture_err) {
      std::string pattern = (std::filesystem::temp_directory_path() / "child-stderr-XXXXXX").string();
      err = ::mkstemp(pattern.data());
      if (err < 0) throw std::runtime_error("mkstemp failed");
      err_path_ = pattern;
    }
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      ::alarm(seconds);
      const int code = body();
      std::fflush(nullptr);
      ::_exit(code);
    }
    if (err >= 0) ::close(err);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) wait();
  }

  ChildOutcome wait() {
    ChildOutcome outcome;
    int status = 0;
    const bool waited = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    if (waited && WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
      outcome.hung = outcome.signal == SIGALRM;
    }
    if (waited && WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
    if (!err_path_.empty()) {
      std::ostringstream text;
      text << std::ifstream(err_path_).rdbuf();
      outcome.err = text.str();
      std::error_code ignored;
      std::filesystem::remove(err_path_, ignored);
      err_path_.clear();
    }
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  std::string err_path_;
};

// Runs body in a child process and returns its exit code; its stderr stays the test's. A
// child ended by a signal (also the watchdog's after `seconds`) counts as a failure and
// returns -1.
inline int in_child(const std::function<int()>& body, unsigned seconds = 20) {
  ChildOutcome outcome = Child(body, seconds, false).wait();
  if (outcome.signal) {
    ADD_FAILURE() << "the child was ended by signal " << outcome.signal << (outcome.hung ? " (it hung)" : "");
    return -1;
  }
  return outcome.code;
}

// Exit codes of a child body that drops its privileges.
inline constexpr int kCannotDrop = 76;
inline constexpr int kNoAccess = 77;

// Makes the calling (child) process an ordinary user when it runs as root, for whom
// permission bits do not count: "nobody" stands for a user who does not own the files.
inline bool drop_privileges() {
  constexpr uid_t kNobody = 65534;
  return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

}  // namespace com::testing
