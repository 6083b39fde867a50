/*
 * Reserves descriptors 0 to 2, then gives out stdout and stderr only for those that were open.
 */
#include "standard_streams.h"

#include "com/process.h"

namespace zdx {

StandardStreams reserve_standard_streams() {
  const auto closed = com::reserve_standard_descriptors();
  return {closed.out ? nullptr : stdout, closed.err ? nullptr : stderr};
}

}  // namespace zdx
