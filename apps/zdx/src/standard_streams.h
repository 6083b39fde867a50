// StandardStreams: zdx's standard output and error, made safe before anything else runs.
//
// A descriptor 0, 1 or 2 that was closed when zdx started would be taken by the next file
// zdx (or a library it loads) opens: the class registry, the simulated bus's trace. A
// report written to "standard output" would then land in that file. So each closed one is
// opened on /dev/null first, and output meant for a closed stream counts as lost.
#pragma once

#include <cstdio>

namespace zdx {

struct StandardStreams {
  std::FILE* out;  // null when descriptor 1 was closed
  std::FILE* err;  // null when descriptor 2 was closed
};

StandardStreams reserve_standard_streams();

}  // namespace zdx
