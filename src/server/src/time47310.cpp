/*
 * Builds the tree object from its class name and its ProgID.
 */
#include "server/time47310.h"

#include "server/progids.h"

namespace server {

CTime47310::CTime47310() : TreeObject47310("CTime47310", kTime47310ProgID) {}

}  // namespace server
