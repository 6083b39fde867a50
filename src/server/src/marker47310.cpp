/*
 * Constructs the marker tree object from its class name and ProgID.
 */
#include "server/marker47310.h"

#include "server/progids.h"

namespace server {

CMarker47310::CMarker47310() : TreeObject47310("CMarker47310", kMarker47310ProgID) {}

}  // namespace server
