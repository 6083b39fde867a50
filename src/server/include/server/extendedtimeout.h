// ExtendedTimeout: lengthens the I/O timeout for one long exchange (a waveform, a screen
// dump, a set-up block, the self test) and restores it on every way out, also when the
// exchange fails, so that no later call runs with the long timeout.
#pragma once

#include <cstdint>

#include "server/qorconnectobject.h"

namespace server {

class ExtendedTimeout {
 public:
  ExtendedTimeout(CQorConnectObject& connection, std::int32_t extra) : connection_(connection) {
    connection_.ExtendTimeout(extra);
  }
  ~ExtendedTimeout() { (void)connection_.RestoreTimeout(); }
  ExtendedTimeout(const ExtendedTimeout&) = delete;
  ExtendedTimeout& operator=(const ExtendedTimeout&) = delete;

 private:
  CQorConnectObject& connection_;
};

}  // namespace server
