// CTimebase47310: the Timebase object of the tree; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Same forwarding scheme as the other tree objects: each query goes through Forward to the
// ITimebase47310 interface that InstallCore keeps, and InterfaceSupportsErrorInfo reports S_OK
// only for the automation interface of kTimebase47310Table.
class CTimebase47310 : public TreeObject47310<kTimebase47310Table, ITimebase47310> {
 public:
  CTimebase47310();

  com::HRESULT TimebaseUnits(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&ITimebase47310::TimebaseUnits>("CTimebase47310::TimebaseUnits", ErrorMsg, Value);
  }
  // Units is passed to the core as given, and the core fills Value; nothing here converts or
  // validates the unit text.
  com::HRESULT TimebaseDelay(const std::string& Units, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TimebaseDelay>("CTimebase47310::TimebaseDelay", Units, ErrorMsg, Value);
  }
  com::HRESULT TimebaseScale(const std::string& Units, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TimebaseScale>("CTimebase47310::TimebaseScale", Units, ErrorMsg, Value);
  }
  // Module and Resp reach the core unchecked; before InstallCore each TDR setting returns E_FAIL
  // with e.g. "CTimebase47310::TDRHorzRange method failed." as its whole description.
  com::HRESULT TDRHorzRange(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TDRHorzRange>("CTimebase47310::TDRHorzRange", Module, Resp, ErrorMsg, Value);
  }
  com::HRESULT TDRHorzPos(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TDRHorzPos>("CTimebase47310::TDRHorzPos", Module, Resp, ErrorMsg, Value);
  }
  com::HRESULT TDRRiseTime(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TDRRiseTime>("CTimebase47310::TDRRiseTime", Module, Resp, ErrorMsg, Value);
  }
  com::HRESULT TDRVertOffset(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TDRVertOffset>("CTimebase47310::TDRVertOffset", Module, Resp, ErrorMsg, Value);
  }
  // A failure the core returns, code and description both, comes back to the caller unchanged.
  com::HRESULT TDRVertRange(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITimebase47310::TDRVertRange>("CTimebase47310::TDRVertRange", Module, Resp, ErrorMsg, Value);
  }
};

}  // namespace server
