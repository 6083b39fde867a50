/*
 * Constructs the histogram tree object from its class name and ProgID.
 */
#include "server/histogram47310.h"

#include "server/progids.h"

namespace server {

CHistogram47310::CHistogram47310() : TreeObject47310("CHistogram47310", kHistogram47310ProgID) {}

}  // namespace server
