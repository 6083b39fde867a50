/*
 * Holds a fixed array of kChannels channel objects, made in the constructor and numbered from 1,
 * and hands them out by number or through an enumerator. InstallChildren passes the core on to
 * every channel. The enumerator lists only as many channels as the core reports, clamped to the
 * fixed array.
 */
#include "server/channels47310.h"

#include <algorithm>

#include "com/collection.h"
#include "com/variant.h"
#include "server/progids.h"

namespace server {

CChannels47310::CChannels47310() : TreeObject47310("CChannels47310", kChannels47310ProgID) {
  try {
    // Channel numbers run 1..kChannels while slots run from 0, so channel n sits in slot n - 1;
    // Item depends on this.
    for (std::int32_t number = 1; number <= kChannels; ++number) {
      auto& channel = channels_[number - 1];
      channel = com::make<CChannel47310>();
      (void)channel->SetChannelIndex(number);
    }
  } catch (...) {
    // The channels made so far go with the members; the creation fails as it was thrown.
    report_context(error_, com::E_OUTOFMEMORY, "CChannels47310::Constructor", Kind::method);
    // Whatever was caught, the context is reported as E_OUTOFMEMORY, then the original exception
    // goes on to the caller.
    throw;
  }
}

void CChannels47310::InstallChildren(com::IUnknown* core, ResultVar& hr) {
  for (const auto& channel : channels_) hr.check(channel->InstallCore(core));
}

com::HRESULT CChannels47310::Item(std::int32_t index, com::Ptr<IChannel47310>* channel) {
  // Item takes the 1-based channel number: index 1 gives slot 0, while 0, negatives and anything
  // above kChannels fail with E_FAIL before any hand-out.
  if (index < 1 || index > kChannels)
    return entry(error_, "CChannels47310::Item", Kind::method, [](ResultVar& hr) { FailHere(hr, com::E_FAIL); });
  return HandOut("CChannels47310::Item", channels_[index - 1], channel);
}

com::HRESULT CChannels47310::get__NewEnum(com::Ptr<com::IUnknown>* enumerator) {
  return entry(error_, "CChannels47310::get__NewEnum", Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, enumerator);
    std::int32_t count = 0;
    // A failed count query becomes plain E_FAIL rather than the core's own code.
    if (com::failed(RequireCore(hr)->get_NumberOfChannels(&count))) throw HResultError(com::E_FAIL);
    // The enumerator keeps its own copies of the channels' references.
    auto channels = com::make<com::Collection>();
    // The reported count is clamped into 0..kChannels, so a negative count gives an empty
    // enumeration and a count above kChannels lists all kChannels channels, in slot order.
    for (std::int32_t k = 0; k < std::clamp(count, 0, kChannels); ++k)
      hr.check(channels->add(com::Variant(com::Ptr<com::IDispatch>(channels_[k].get()))));
    return hr.check(channels->get__NewEnum(enumerator));
  });
}

}  // namespace server
