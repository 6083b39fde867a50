/*
 * Builds the tree object from its class name and its ProgID.
 */
#include "server/timebase47310.h"

#include "server/progids.h"

namespace server {

CTimebase47310::CTimebase47310() : TreeObject47310("CTimebase47310", kTimebase47310ProgID) {}

}  // namespace server
