/*
 * Constructs the amplitude tree object, passing its class name and ProgID to its base.
 */
#include "server/amplitude47310.h"

#include "server/progids.h"

namespace server {

CAmplitude47310::CAmplitude47310() : TreeObject47310("CAmplitude47310", kAmplitude47310ProgID) {}

}  // namespace server
