// The status the library publishes after every call: the process-wide variables (last call
// of any thread) and the calling thread's own copy, shared by the traditional calls and the
// 488.2 routines built on them.
#pragma once

#include <gpibsim/bus.h>

namespace gpibsim {

// Publishes the outcome of one call and returns its status word.
int publish(const Status& status);
// The calling thread's last published status.
const Status& thread_status();

}  // namespace gpibsim
