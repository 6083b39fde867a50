#include "server/core47310.h"

namespace server {

CCore47310::CCore47310(CQorConnectObject::ComponentFactory components, std::span<const RangesRecord> ranges)
    : error_(std::string(kCore47310ProgID)),
      commands_(std::string(kCore47310ProgID)),
      keywords_(std::string(kCore47310ProgID)),
      ranges_(std::string(kCore47310ProgID), ranges),
      connection_(std::string(kCore47310ProgID), std::move(components)),
      parts_{connection_, commands_, keywords_, ranges_, error_},
      measurements_(parts_, queries_),
      queries_(parts_, measurements_),
      waveforms_(parts_, queries_),
      screen_(parts_),
      control_(parts_) {
  error_.PutHelpFile("OrmelinControl.hlp");
  connection_.PutCommands(&commands_);
}

void CCore47310::SetModel(std::string_view model) { parts_.SetModel(model); }

// The channel operations report in their own name and hand the failure on as a code.

com::HRESULT CCore47310::get_NumberOfChannels(std::int32_t* count) {
  return entry(error_, "CCore47310::get_NumberOfChannels", Kind::method, [&](ResultVar&) {
    RequireValue(count);
    *count = queries_.NumberOfChannels();
  });
}

com::HRESULT CCore47310::get_ChannelEnable(std::int32_t channel, com::VariantBool* enabled) {
  return entry(error_, "CCore47310::get_ChannelEnable", Kind::method, [&](ResultVar& hr) {
    RequireValue(enabled);
    *enabled = com::to_variant_bool(queries_.ChannelEnabled(channel, hr));
  });
}

com::HRESULT CCore47310::put_Enabled(std::int32_t channel, com::VariantBool enabled) {
  return entry(error_, "CCore47310::put_Enabled", Kind::method,
               [&](ResultVar& hr) { queries_.PutEnabled(channel, enabled, hr); });
}

com::HRESULT CCore47310::ChannelScale(std::int32_t channel, std::string*, double* value) {
  return entry(error_, "CCore47310::ChannelScale", Kind::method, [&](ResultVar& hr) {
    RequireValue(value);
    *value = queries_.ChannelNumber(cmd::ChannelScale, channel, hr);
  });
}

com::HRESULT CCore47310::ChannelOffset(std::int32_t channel, std::string*, double* value) {
  return entry(error_, "CCore47310::ChannelOffset", Kind::method, [&](ResultVar& hr) {
    RequireValue(value);
    *value = queries_.ChannelNumber(cmd::ChannelOffset, channel, hr);
  });
}

com::HRESULT CCore47310::get_RespEnabled(std::int32_t resp, com::VariantBool* enabled) {
  return entry(error_, "CCore47310::ResponseEnable", Kind::method, [&](ResultVar& hr) {
    RequireValue(enabled);
    *enabled = com::to_variant_bool(queries_.ResponseEnabled(resp, hr));
  });
}

}  // namespace server
