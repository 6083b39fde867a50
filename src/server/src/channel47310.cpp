/*
 * Constructs the channel tree object, passing its class name and ProgID to its base.
 */
#include "server/channel47310.h"

#include "server/progids.h"

namespace server {

CChannel47310::CChannel47310() : TreeObject47310("CChannel47310", kChannel47310ProgID) {}

}  // namespace server
