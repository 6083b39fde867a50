// The test hooks of the recording bus library (see gpib_recorder.cpp).
#pragma once

extern "C" {
// Every call since the last clear, one line each in the form "ibsre(0,1)"; a call that
// returns a descriptor adds it: "ibdev(0,7,0,11,1,0)=16".
[[gnu::visibility("default")]] const char* gpib_recorder_calls();
[[gnu::visibility("default")]] void gpib_recorder_clear();
// The next call of the named entry point is recorded but not forwarded: it fails with this
// status word and error number (a call that returns a descriptor returns -1).
[[gnu::visibility("default")]] void gpib_recorder_fail_next(const char* name, int sta, int err);
}
