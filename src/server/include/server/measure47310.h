// CMeasure47310: the Measure object of the tree. It owns the six objects of the measurement
// kinds, made once with it and handed out again on every request, and installs its own core
// in each; they keep the resources and help file they were made with.
#pragma once

#include <cstdint>
#include <string>

#include "server/amplitude47310.h"
#include "server/dispatch47310.h"
#include "server/histogram47310.h"
#include "server/interfaces47310.h"
#include "server/marker47310.h"
#include "server/masktest47310.h"
#include "server/tdr47310.h"
#include "server/time47310.h"
#include "server/treeobject47310.h"

namespace server {

class CMeasure47310 : public TreeObject47310<kMeasure47310Table, IMeasure47310> {
 public:
  CMeasure47310();

  com::HRESULT ExtinctionRatio(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg,
                               double* Value) override {
    return Forward<&IMeasure47310::ExtinctionRatio>("CMeasure47310::ExtinctionRatio", Channel, Units, ErrorMsg, Value);
  }
  com::HRESULT get_Amplitude(com::Ptr<IAmplitude47310>* amplitude) override {
    return HandOut("CMeasure47310::get_Amplitude", amplitude_, amplitude);
  }
  com::HRESULT get_Time(com::Ptr<ITime47310>* time) override { return HandOut("CMeasure47310::get_Time", time_, time); }
  com::HRESULT get_Histogram(com::Ptr<IHistogram47310>* histogram) override {
    return HandOut("CMeasure47310::get_Histogram", histogram_, histogram);
  }
  com::HRESULT get_MaskTest(com::Ptr<IMaskTest47310>* mask_test) override {
    return HandOut("CMeasure47310::get_MaskTest", mask_test_, mask_test);
  }
  com::HRESULT get_Marker(com::Ptr<IMarker47310>* marker) override {
    return HandOut("CMeasure47310::get_Marker", marker_, marker);
  }
  com::HRESULT get_TDR(com::Ptr<ITDR47310>* tdr) override { return HandOut("CMeasure47310::get_TDR", tdr_, tdr); }

 private:
  void InstallChildren(com::IUnknown* core, ResultVar& hr) override;

  com::Ptr<CAmplitude47310> amplitude_;
  com::Ptr<CTime47310> time_;
  com::Ptr<CHistogram47310> histogram_;
  com::Ptr<CMaskTest47310> mask_test_;
  com::Ptr<CMarker47310> marker_;
  com::Ptr<CTDR47310> tdr_;
};

}  // namespace server
