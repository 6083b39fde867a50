// CMaskTest47310: the mask test of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Each override hands its arguments, ErrorMsg included, to the core member of the same name under
// a CMaskTest47310 context.
class CMaskTest47310 : public TreeObject47310<kMaskTest47310Table, IMaskTest47310> {
 public:
  CMaskTest47310();

  // The VariantBool out-parameter passes through just as the numbers do; only the member pointer
  // and the context differ from one method to the next.
  com::HRESULT MaskTestOn(std::string* ErrorMsg, com::VariantBool* Value) override {
    return Forward<&IMaskTest47310::MaskTestOn>("CMaskTest47310::MaskTestOn", ErrorMsg, Value);
  }
  com::HRESULT WaveformCount(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMaskTest47310::WaveformCount>("CMaskTest47310::WaveformCount", ErrorMsg, Value);
  }
  com::HRESULT FailedSamples(std::string* ErrorMsg, double* Value) override {
    return Forward<&IMaskTest47310::FailedSamples>("CMaskTest47310::FailedSamples", ErrorMsg, Value);
  }
  com::HRESULT MaskTestTitle(std::string* ErrorMsg, std::string* Value) override {
    return Forward<&IMaskTest47310::MaskTestTitle>("CMaskTest47310::MaskTestTitle", ErrorMsg, Value);
  }
};

}  // namespace server
