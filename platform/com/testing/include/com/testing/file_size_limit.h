// Writes that fail half way, as on a full disk: while a FileSizeLimit lives, no file of the
// process grows past the given size, and a write that would fails with EFBIG instead of
// ending the process with SIGXFSZ.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace com::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit failed");
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  struct rlimit saved_ {};
  void (*handler_)(int) = SIG_DFL;
};

}  // namespace com::testing
