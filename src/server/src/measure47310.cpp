/*
 * Builds the measure tree object, which creates six child tree objects at construction and gives
 * each of them the same core through InstallChildren.
 */
#include "server/measure47310.h"

#include "server/progids.h"

namespace server {

CMeasure47310::CMeasure47310()
    : TreeObject47310("CMeasure47310", kMeasure47310ProgID),
      amplitude_(com::make<CAmplitude47310>()),
      time_(com::make<CTime47310>()),
      histogram_(com::make<CHistogram47310>()),
      mask_test_(com::make<CMaskTest47310>()),
      marker_(com::make<CMarker47310>()),
      tdr_(com::make<CTDR47310>()) {}

void CMeasure47310::InstallChildren(com::IUnknown* core, ResultVar& hr) {
  // Installs the core in a fixed order; each result is checked as it comes, so a failed install
  // ends the sequence.
  hr.check(amplitude_->InstallCore(core));
  hr.check(time_->InstallCore(core));
  hr.check(histogram_->InstallCore(core));
  hr.check(mask_test_->InstallCore(core));
  hr.check(marker_->InstallCore(core));
  hr.check(tdr_->InstallCore(core));
}

}  // namespace server
