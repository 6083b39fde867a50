/*
 * Puts the core together from its parts and serves the server's interfaces from them. The error
 * object, command tables, keywords, ranges and connection are each named by the core's ProgID and
 * bundled into parts_. That bundle is shared by the measurement, query, waveform, screen and
 * control helpers. Raw I/O calls go to the I/O component the connection has loaded, and channel
 * calls go through queries_. Each entry point hands its name, error_ and its work to entry.
 */
#include "server/core47310.h"

#include <algorithm>

#include "io/iio.h"

namespace server {

// parts_ holds references to the five members above it, so those must be declared, and thus
// constructed, before it.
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
  // Gives the core's error object its default help file; InstallHelpfile can later replace it.
  error_.PutHelpFile("OrmelinControl.hlp");
  // The connection is given the command tables so that it can use them.
  connection_.PutCommands(&commands_);
}

// The keywords and ranges follow the model through parts_; the command tables are not told about
// it.
void CCore47310::SetModel(std::string_view model) { parts_.SetModel(model); }

// The raw I/O members hand their arguments to the component of the connection as they are.

com::Ptr<io::IIO> CCore47310::LoadedIO(ResultVar& hr) {
  // Fetched again on every raw I/O call, so a component swapped on the connection takes effect at
  // the next call.
  com::Ptr<com::IUnknown> loaded;
  hr.check(connection_.get_IO(&loaded));
  // The query leaves io null when no component is loaded or the loaded one lacks IIO, and either
  // case raises E_UNEXPECTED.
  com::Ptr<io::IIO> io = loaded.query<io::IIO>();
  if (!io) hr.raise(error_, com::E_UNEXPECTED, "There is no I/O component loaded.");
  return io;
}

// The value and format pass through untouched, and the component's code becomes the result.
com::HRESULT CCore47310::ReadValue(com::Variant* value, const std::string& format) {
  return entry(error_, "CCore47310::ReadValue", Kind::method,
               [&](ResultVar& hr) { hr.check(LoadedIO(hr)->ReadValue(value, format)); });
}

// The value passes to the component untouched.
com::HRESULT CCore47310::WriteValue(const com::Variant& value) {
  return entry(error_, "CCore47310::WriteValue", Kind::method,
               [&](ResultVar& hr) { hr.check(LoadedIO(hr)->WriteValue(value)); });
}

// count and data pass through, so the component fills them.
com::HRESULT CCore47310::ReadBytes(std::int32_t* count, com::Variant* data) {
  return entry(error_, "CCore47310::ReadBytes", Kind::method,
               [&](ResultVar& hr) { hr.check(LoadedIO(hr)->ReadBytes(count, data)); });
}

com::HRESULT CCore47310::WriteBytes(std::int32_t count, const com::Variant& data) {
  return entry(error_, "CCore47310::WriteBytes", Kind::method, [&](ResultVar& hr) {
    // Writing bytes is an operation of the component's control interface.
    com::Ptr<io::IIOControl> control;
    // When the loaded component lacks IIOControl, the failed query stops the call before
    // WriteBytes.
    hr.check(com::query_interface(LoadedIO(hr).get(), control));
    hr.check(control->WriteBytes(count, data));
  });
}

// Errors thrown while installing are kept in hr, so the call returns a code instead of letting
// them escape.
com::HRESULT CCore47310::InstallResources(com::IUnknown* resources) {
  return entry(error_, "CCore47310::InstallResources", Kind::method,
               [&](ResultVar& hr) { hr.keep([&] { connection_.ResourcesProxy().PutResources(resources); }); });
}

// The connection reports on the core's behalf, so it names the same help file.
com::HRESULT CCore47310::InstallHelpfile(const std::optional<std::string>& name) {
  // An empty optional is passed on as it is to both error objects; what it means there is up to
  // PutHelpFile.
  error_.PutHelpFile(name);
  connection_.ErrorObject().PutHelpFile(name);
  return com::S_OK;
}

// S_OK claims rich error information for the fourteen interfaces listed; S_FALSE is returned for
// every other identifier.
com::HRESULT CCore47310::InterfaceSupportsErrorInfo(const com::Guid& iid) {
  static constexpr com::Guid kDescribed[] = {
      IQorOrmelinZDXServer::iid, IQorComponent::iid,    IQorInstrumentUtilities::iid,
      IUtilities47310::iid,      IAmplitude47310::iid,  ITime47310::iid,
      IMeasure47310::iid,        IHistogram47310::iid,  IMaskTest47310::iid,
      IMarker47310::iid,         ITDR47310::iid,        ITimebase47310::iid,
      IResponse47310::iid,       IChannelCore47310::iid};
  return std::ranges::find(kDescribed, iid) != std::end(kDescribed) ? com::S_OK : com::S_FALSE;
}

// The channel operations report in their own name and hand the failure on as a code.

com::HRESULT CCore47310::get_NumberOfChannels(std::int32_t* count) {
  // The count comes from queries_, not from the fixed channel array of the channels collection.
  return entry(error_, "CCore47310::get_NumberOfChannels", Kind::method, [&](ResultVar&) {
    RequireValue(count);
    *count = queries_.NumberOfChannels();
  });
}

// The reply from queries_ is turned into a VARIANT_BOOL before it is stored.
com::HRESULT CCore47310::get_ChannelEnable(std::int32_t channel, com::VariantBool* enabled) {
  return entry(error_, "CCore47310::get_ChannelEnable", Kind::method, [&](ResultVar& hr) {
    RequireValue(enabled);
    *enabled = com::to_variant_bool(queries_.ChannelEnabled(channel, hr));
  });
}

// The VariantBool goes to queries_ without conversion.
com::HRESULT CCore47310::put_Enabled(std::int32_t channel, com::VariantBool enabled) {
  return entry(error_, "CCore47310::put_Enabled", Kind::method,
               [&](ResultVar& hr) { queries_.PutEnabled(channel, enabled, hr); });
}

// The unnamed string argument is ignored; only the number is filled.
com::HRESULT CCore47310::ChannelScale(std::int32_t channel, std::string*, double* value) {
  return entry(error_, "CCore47310::ChannelScale", Kind::method, [&](ResultVar& hr) {
    RequireValue(value);
    *value = queries_.ChannelNumber(cmd::ChannelScale, channel, hr);
  });
}

// Same path as ChannelScale, with the channel-offset query in place of the scale query.
com::HRESULT CCore47310::ChannelOffset(std::int32_t channel, std::string*, double* value) {
  return entry(error_, "CCore47310::ChannelOffset", Kind::method, [&](ResultVar& hr) {
    RequireValue(value);
    *value = queries_.ChannelNumber(cmd::ChannelOffset, channel, hr);
  });
}

// The name reported to entry is "CCore47310::ResponseEnable", not this method's name.
com::HRESULT CCore47310::get_RespEnabled(std::int32_t resp, com::VariantBool* enabled) {
  return entry(error_, "CCore47310::ResponseEnable", Kind::method, [&](ResultVar& hr) {
    RequireValue(enabled);
    *enabled = com::to_variant_bool(queries_.ResponseEnabled(resp, hr));
  });
}

}  // namespace server
