// CMarker47310: the markers of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Every automation member forwards to the core. The template argument names the IMarker47310
// member to call, the string is this object's own context, and the caller's arguments follow
// unchanged.
class CMarker47310 : public TreeObject47310<kMarker47310Table, IMarker47310> {
 public:
  CMarker47310();

  com::HRESULT X1(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::X1>("CMarker47310::X1", ErrorMsg, Value);
  }
  com::HRESULT Y1(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::Y1>("CMarker47310::Y1", ErrorMsg, Value);
  }
  com::HRESULT X2(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::X2>("CMarker47310::X2", ErrorMsg, Value);
  }
  com::HRESULT Y2(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::Y2>("CMarker47310::Y2", ErrorMsg, Value);
  }
  com::HRESULT DeltaX(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::DeltaX>("CMarker47310::DeltaX", ErrorMsg, Value);
  }
  com::HRESULT DeltaY(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMarker47310::DeltaY>("CMarker47310::DeltaY", ErrorMsg, Value);
  }
  // MarkerSource1 and MarkerSource2 pass only Value on, since the interface gives them no
  // ErrorMsg.
  com::HRESULT MarkerSource1(std::string* Value) override {
    return Forward<&IMarker47310::MarkerSource1>("CMarker47310::MarkerSource1", Value);
  }
  com::HRESULT MarkerSource2(std::string* Value) override {
    return Forward<&IMarker47310::MarkerSource2>("CMarker47310::MarkerSource2", Value);
  }
  // The units members do pass ErrorMsg, which is null when the caller left it out.
  com::HRESULT MarkerXUnits(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&IMarker47310::MarkerXUnits>("CMarker47310::MarkerXUnits", ErrorMsg, Value);
  }
  com::HRESULT MarkerYUnits(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&IMarker47310::MarkerYUnits>("CMarker47310::MarkerYUnits", ErrorMsg, Value);
  }
};

}  // namespace server
