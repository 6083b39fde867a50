// Tests that need a process of their own: a call that might hang (a watchdog ends it), or a
// check made as a user without privileges.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace com::testing {

// Runs body in a child process and returns its exit code. A child still running after
// seconds is killed and counts as a failure, so that a hang fails the test instead of
// stalling the run.
inline int in_child(const std::function<int()>& body, unsigned seconds = 20) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the child was ended by signal " << WTERMSIG(status)
                  << (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    return -1;
  }
  return WEXITSTATUS(status);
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
