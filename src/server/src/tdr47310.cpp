/*
 * Builds the tree object from its class name and its ProgID.
 */
#include "server/tdr47310.h"

#include "server/progids.h"

namespace server {

CTDR47310::CTDR47310() : TreeObject47310("CTDR47310", kTDR47310ProgID) {}

}  // namespace server
