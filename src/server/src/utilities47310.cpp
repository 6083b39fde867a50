/*
 * Builds the tree object from its class name and its ProgID.
 */
#include "server/utilities47310.h"

#include "server/progids.h"

namespace server {

CUtilities47310::CUtilities47310() : TreeObject47310("CUtilities47310", kUtilities47310ProgID) {}

}  // namespace server
