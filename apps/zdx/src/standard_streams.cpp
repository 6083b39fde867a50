#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zdx {

namespace {

// True when fd was closed; it is then open on /dev/null (or, if even that fails, still
// closed: nothing better can be done, and the output still counts as lost).
bool fill_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  // The lowest free descriptor is fd itself, since the ones below it are open by now.
  const int opened = ::open("/dev/null", O_RDWR);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
  return true;
}

}  // namespace

StandardStreams reserve_standard_streams() {
  (void)fill_if_closed(STDIN_FILENO);
  const bool out_closed = fill_if_closed(STDOUT_FILENO);
  const bool err_closed = fill_if_closed(STDERR_FILENO);
  return {out_closed ? nullptr : stdout, err_closed ? nullptr : stderr};
}

}  // namespace zdx
