// CTDR47310: the TDR queries of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Each query goes through Forward to the ITDR47310 interface that InstallCore keeps;
// InterfaceSupportsErrorInfo answers S_OK only for the automation interface of kTDR47310Table.
class CTDR47310 : public TreeObject47310<kTDR47310Table, ITDR47310> {
 public:
  CTDR47310();

  // Module and Resp reach the core unchecked; before InstallCore the call fails with E_FAIL and
  // "CTDR47310::ResponseChannelStatus method failed." as its whole description.
  com::HRESULT ResponseChannelStatus(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg,
                                     std::string* Value) override {
    return Forward<&ITDR47310::ResponseChannelStatus>("CTDR47310::ResponseChannelStatus", Module, Resp, ErrorMsg,
                                                      Value);
  }
  // ErrorMsg and Value go to the core as given, and a failure the core returns comes back with its
  // own code and description.
  com::HRESULT LeftModuleInfo(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&ITDR47310::LeftModuleInfo>("CTDR47310::LeftModuleInfo", ErrorMsg, Value);
  }
  com::HRESULT RightModuleInfo(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&ITDR47310::RightModuleInfo>("CTDR47310::RightModuleInfo", ErrorMsg, Value);
  }
};

}  // namespace server
