#include "server/response47310.h"

#include "server/progids.h"

namespace server {

CResponse47310::CResponse47310() : TreeObject47310("CResponse47310", kResponse47310ProgID) {}

com::HRESULT CResponse47310::Item(std::int32_t) {
  // There is no response object to hand out, for any index; the failure is described every
  // time, so that the caller never reads an earlier call's description as this one's.
  return entry(error_, "CResponse47310::Item", Kind::method, [](ResultVar& hr) { FailHere(hr, com::E_FAIL); });
}

com::HRESULT CResponse47310::get_Count(std::int32_t* count) {
  return entry(error_, "CResponse47310::get_Count", Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, count);
    *count = kResponseCount;
  });
}

}  // namespace server
