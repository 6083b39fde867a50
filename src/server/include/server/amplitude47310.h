// CAmplitude47310: the amplitude readings of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Each member below passes its arguments unchanged and in order to the IAmplitude47310 member
// named by its template argument, together with a text naming this class and member. The channel,
// units and output pointers are not checked here, so any validation belongs to the target.
class CAmplitude47310 : public TreeObject47310<kAmplitude47310Table, IAmplitude47310> {
 public:
  CAmplitude47310();

  // AvgPower, ACVrms and DCVrms are the only members that take a Units text, passed by reference
  // between the channel and the two output pointers; the others take only a channel and the
  // outputs.
  com::HRESULT AvgPower(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Volts) override {
    return Forward<&IAmplitude47310::AvgPower>("CAmplitude47310::AvgPower", Channel, Units, ErrorMsg, Volts);
  }
  // The name text must match the member it sits in, as CAmplitude47310::VAmptd does here; a line
  // copied without changing the text would pass another member's name to Forward.
  com::HRESULT VAmptd(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VAmptd>("CAmplitude47310::VAmptd", Channel, ErrorMsg, Value);
  }
  com::HRESULT VPP(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VPP>("CAmplitude47310::VPP", Channel, ErrorMsg, Value);
  }
  com::HRESULT Overshoot(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::Overshoot>("CAmplitude47310::Overshoot", Channel, ErrorMsg, Value);
  }
  // ACVrms and DCVrms keep AvgPower's order: channel, units, message, value.
  com::HRESULT ACVrms(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::ACVrms>("CAmplitude47310::ACVrms", Channel, Units, ErrorMsg, Value);
  }
  com::HRESULT DCVrms(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::DCVrms>("CAmplitude47310::DCVrms", Channel, Units, ErrorMsg, Value);
  }
  com::HRESULT VTop(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VTop>("CAmplitude47310::VTop", Channel, ErrorMsg, Value);
  }
  com::HRESULT VBase(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VBase>("CAmplitude47310::VBase", Channel, ErrorMsg, Value);
  }
  com::HRESULT VMax(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VMax>("CAmplitude47310::VMax", Channel, ErrorMsg, Value);
  }
  com::HRESULT VMin(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::VMin>("CAmplitude47310::VMin", Channel, ErrorMsg, Value);
  }
  // EyeHeight through EyeAmplitude have the same shape as VTop: a channel goes in and a message
  // and a value come out, all forwarded with no step of their own.
  com::HRESULT EyeHeight(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::EyeHeight>("CAmplitude47310::EyeHeight", Channel, ErrorMsg, Value);
  }
  com::HRESULT CrossingPercent(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::CrossingPercent>("CAmplitude47310::CrossingPercent", Channel, ErrorMsg, Value);
  }
  com::HRESULT SignalToNoise(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::SignalToNoise>("CAmplitude47310::SignalToNoise", Channel, ErrorMsg, Value);
  }
  com::HRESULT ZeroLevel(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::ZeroLevel>("CAmplitude47310::ZeroLevel", Channel, ErrorMsg, Value);
  }
  com::HRESULT OneLevel(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::OneLevel>("CAmplitude47310::OneLevel", Channel, ErrorMsg, Value);
  }
  // Whether ErrorMsg and Value are written when the call fails is decided by the target, not by
  // this object.
  com::HRESULT EyeAmplitude(std::int32_t Channel, std::string* ErrorMsg, double* Value) override {
    return Forward<&IAmplitude47310::EyeAmplitude>("CAmplitude47310::EyeAmplitude", Channel, ErrorMsg, Value);
  }
};

}  // namespace server
