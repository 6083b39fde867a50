// CResponse47310: the Response object of the tree. It offers no response objects: Count is
// always 2 and Item always fails; RespEnabled asks the core.
#pragma once

#include <cstdint>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

class CResponse47310 : public TreeObject47310<kResponse47310Table, IResponse47310> {
 public:
  static constexpr std::int32_t kResponseCount = 2;

  CResponse47310();

  com::HRESULT Item(std::int32_t index) override;
  com::HRESULT get_Count(std::int32_t* count) override;
  com::HRESULT get_RespEnabled(std::int32_t resp, com::VariantBool* enabled) override {
    return Forward<&IResponse47310::get_RespEnabled>("CResponse47310::get_RespEnabled", resp, enabled);
  }
};

}  // namespace server
