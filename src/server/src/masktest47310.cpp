/*
 * Constructs the mask test tree object from its class name and ProgID.
 */
#include "server/masktest47310.h"

#include "server/progids.h"

namespace server {

CMaskTest47310::CMaskTest47310() : TreeObject47310("CMaskTest47310", kMaskTest47310ProgID) {}

}  // namespace server
