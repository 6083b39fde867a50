// CTime47310: the time readings of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Each query is one Forward call: the core's result code and description come back unchanged, and
// a call before InstallCore fails with E_FAIL under the member's context line.
class CTime47310 : public TreeObject47310<kTime47310Table, ITime47310> {
 public:
  // The base's only constructor is protected and takes a class name and a ProgID, so this
  // constructor has to supply both.
  CTime47310();

  // Channel and IsResponse pass to the core unchecked, so only the core decides which values are
  // valid; the result lands in Seconds.
  com::HRESULT FallTime(std::int32_t Channel, std::int32_t IsResponse, std::string* ErrorMsg,
                        double* Seconds) override {
    return Forward<&ITime47310::FallTime>("CTime47310::FallTime", Channel, IsResponse, ErrorMsg, Seconds);
  }
  com::HRESULT RiseTime(std::int32_t Channel, std::int32_t IsResponse, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::RiseTime>("CTime47310::RiseTime", Channel, IsResponse, ErrorMsg, Value);
  }
  com::HRESULT JitterPP(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::JitterPP>("CTime47310::JitterPP", Channel, ErrorMsg, Value);
  }
  com::HRESULT JitterRMS(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::JitterRMS>("CTime47310::JitterRMS", Channel, ErrorMsg, Value);
  }
  // EyeWidth takes no channel; the Units text goes to the core as given, with no conversion or
  // check here.
  com::HRESULT EyeWidth(const std::string& Units, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::EyeWidth>("CTime47310::EyeWidth", Units, ErrorMsg, Value);
  }
  com::HRESULT BitRate(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::BitRate>("CTime47310::BitRate", Channel, ErrorMsg, Value);
  }
  // The two duty-cycle-distortion readings take no channel argument; only ErrorMsg and Value are
  // passed on.
  com::HRESULT DutyCycleDistortionTime(std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::DutyCycleDistortionTime>("CTime47310::DutyCycleDistortionTime", ErrorMsg, Value);
  }
  com::HRESULT DutyCycleDistortionPerc(std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::DutyCycleDistortionPerc>("CTime47310::DutyCycleDistortionPerc", ErrorMsg, Value);
  }
  // Forward checks no pointer itself, unlike HandOut with its require_out, so a null ErrorMsg or
  // Value reaches the core as it is.
  com::HRESULT Period(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::Period>("CTime47310::Period", Channel, ErrorMsg, Value);
  }
  com::HRESULT Frequency(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::Frequency>("CTime47310::Frequency", Channel, ErrorMsg, Value);
  }
  com::HRESULT PlusPulseWidth(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::PlusPulseWidth>("CTime47310::PlusPulseWidth", Channel, ErrorMsg, Value);
  }
  com::HRESULT MinusPulseWidth(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::MinusPulseWidth>("CTime47310::MinusPulseWidth", Channel, ErrorMsg, Value);
  }
  // The context literal is the text a failure report names, e.g. "CTime47310::DutyCycle method
  // failed." when no core is installed.
  com::HRESULT DutyCycle(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&ITime47310::DutyCycle>("CTime47310::DutyCycle", Channel, ErrorMsg, Value);
  }
};

}  // namespace server
