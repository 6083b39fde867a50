// CUtilities47310: the Utilities object of the tree, the common instrument utilities and the
// module and waveform queries, each handed on to the core. Its members report as
// "CQorUtilities::<member>"; its wiring operations as "CUtilities47310::<operation>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/serverdispatch47310.h"
#include "server/serverinterfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Every member is a one-line Forward to the IUtilities47310 interface kept by InstallCore, so this
// object holds no instrument state of its own; gets, puts and actions all return the core's code
// and description unchanged.
class CUtilities47310 : public TreeObject47310<kUtilities47310Table, IUtilities47310> {
  using I = IUtilities47310;

 public:
  // Construction goes through the base's only constructor, which takes a class name and a ProgID,
  // and InstallCore must run before any member below can succeed.
  CUtilities47310();

  // clang-format off
  com::HRESULT ComponentManufacturer(std::string* v) override { return Forward<&I::ComponentManufacturer>("CQorUtilities::ComponentManufacturer", v); }
  com::HRESULT ComponentDescription(std::string* v) override { return Forward<&I::ComponentDescription>("CQorUtilities::ComponentDescription", v); }
  com::HRESULT ComponentVersion(std::string* v) override { return Forward<&I::ComponentVersion>("CQorUtilities::ComponentVersion", v); }
  com::HRESULT ComponentProgID(std::string* v) override { return Forward<&I::ComponentProgID>("CQorUtilities::ComponentProgID", v); }
  com::HRESULT get_InstanceName(std::string* v) override { return Forward<&I::get_InstanceName>("CQorUtilities::get_InstanceName", v); }
  // The put_ members take an optional string and forward that same reference, so an absent value
  // reaches the core as absent, not as an empty string.
  com::HRESULT put_InstanceName(const std::optional<std::string>& v) override { return Forward<&I::put_InstanceName>("CQorUtilities::put_InstanceName", v); }
  // ClearDevice, ClearStatus, Preset and Reset carry no arguments, yet Forward still wraps them,
  // so a missing core yields E_FAIL with, for Reset, "CQorUtilities::Reset method failed." as the
  // description.
  com::HRESULT ClearDevice() override { return Forward<&I::ClearDevice>("CQorUtilities::ClearDevice"); }
  com::HRESULT ClearStatus() override { return Forward<&I::ClearStatus>("CQorUtilities::ClearStatus"); }
  // The VariantBool flags are forwarded both ways unchanged; nothing here keeps a copy, so each
  // get is answered by the core.
  com::HRESULT get_DetectDeviceErrors(com::VariantBool* v) override { return Forward<&I::get_DetectDeviceErrors>("CQorUtilities::get_DetectDeviceErrors", v); }
  com::HRESULT put_DetectDeviceErrors(com::VariantBool v) override { return Forward<&I::put_DetectDeviceErrors>("CQorUtilities::put_DetectDeviceErrors", v); }
  // Firmware version, manufacturer, model and serial number each have a put_ counterpart here;
  // whether a write is accepted is left to the core.
  com::HRESULT get_InstrumentFirmwareVersion(std::string* v) override { return Forward<&I::get_InstrumentFirmwareVersion>("CQorUtilities::get_InstrumentFirmwareVersion", v); }
  com::HRESULT put_InstrumentFirmwareVersion(const std::optional<std::string>& v) override { return Forward<&I::put_InstrumentFirmwareVersion>("CQorUtilities::put_InstrumentFirmwareVersion", v); }
  com::HRESULT get_InstrumentManufacturer(std::string* v) override { return Forward<&I::get_InstrumentManufacturer>("CQorUtilities::get_InstrumentManufacturer", v); }
  com::HRESULT put_InstrumentManufacturer(const std::optional<std::string>& v) override { return Forward<&I::put_InstrumentManufacturer>("CQorUtilities::put_InstrumentManufacturer", v); }
  com::HRESULT get_InstrumentModel(std::string* v) override { return Forward<&I::get_InstrumentModel>("CQorUtilities::get_InstrumentModel", v); }
  com::HRESULT put_InstrumentModel(const std::optional<std::string>& v) override { return Forward<&I::put_InstrumentModel>("CQorUtilities::put_InstrumentModel", v); }
  // The Variant outputs for the options, the state data and the supported models are filled by the
  // core; this object neither shapes nor checks them.
  com::HRESULT get_InstrumentOptions(com::Variant* v) override { return Forward<&I::get_InstrumentOptions>("CQorUtilities::get_InstrumentOptions", v); }
  com::HRESULT get_InstrumentSerialNumber(std::string* v) override { return Forward<&I::get_InstrumentSerialNumber>("CQorUtilities::get_InstrumentSerialNumber", v); }
  com::HRESULT put_InstrumentSerialNumber(const std::optional<std::string>& v) override { return Forward<&I::put_InstrumentSerialNumber>("CQorUtilities::put_InstrumentSerialNumber", v); }
  // get_IO passes the Ptr slot straight to the core instead of going through HandOut, so no
  // require_out check of the out pointer happens here.
  com::HRESULT get_IO(com::Ptr<com::IUnknown>* v) override { return Forward<&I::get_IO>("CQorUtilities::get_IO", v); }
  com::HRESULT put_IO(com::IUnknown* v) override { return Forward<&I::put_IO>("CQorUtilities::put_IO", v); }
  com::HRESULT get_IOProgID(std::string* v) override { return Forward<&I::get_IOProgID>("CQorUtilities::get_IOProgID", v); }
  com::HRESULT get_PanelLock(com::VariantBool* v) override { return Forward<&I::get_PanelLock>("CQorUtilities::get_PanelLock", v); }
  com::HRESULT put_PanelLock(com::VariantBool v) override { return Forward<&I::put_PanelLock>("CQorUtilities::put_PanelLock", v); }
  com::HRESULT Preset() override { return Forward<&I::Preset>("CQorUtilities::Preset"); }
  // QueryInstrumentError forwards its number slot and its message slot in the order the core
  // interface declares them.
  com::HRESULT QueryInstrumentError(std::int32_t* n, std::string* m) override { return Forward<&I::QueryInstrumentError>("CQorUtilities::QueryInstrumentError", n, m); }
  com::HRESULT get_RangeChecking(com::VariantBool* v) override { return Forward<&I::get_RangeChecking>("CQorUtilities::get_RangeChecking", v); }
  com::HRESULT put_RangeChecking(com::VariantBool v) override { return Forward<&I::put_RangeChecking>("CQorUtilities::put_RangeChecking", v); }
  com::HRESULT ReadStateData(com::Variant* v) override { return Forward<&I::ReadStateData>("CQorUtilities::ReadStateData", v); }
  // The number given to RecallState and SaveState is not range-checked here; the core decides
  // which numbers it accepts.
  com::HRESULT RecallState(std::int32_t n) override { return Forward<&I::RecallState>("CQorUtilities::RecallState", n); }
  com::HRESULT Reset() override { return Forward<&I::Reset>("CQorUtilities::Reset"); }
  com::HRESULT SaveState(std::int32_t n) override { return Forward<&I::SaveState>("CQorUtilities::SaveState", n); }
  com::HRESULT SelfTest(std::string* m, std::int32_t* v) override { return Forward<&I::SelfTest>("CQorUtilities::SelfTest", m, v); }
  com::HRESULT SupportedModels(com::Variant* v) override { return Forward<&I::SupportedModels>("CQorUtilities::SupportedModels", v); }
  // get_Timeout and put_Timeout leave the value to the core; no default or range is applied here.
  com::HRESULT get_Timeout(std::int32_t* v) override { return Forward<&I::get_Timeout>("CQorUtilities::get_Timeout", v); }
  com::HRESULT put_Timeout(std::int32_t v) override { return Forward<&I::put_Timeout>("CQorUtilities::put_Timeout", v); }
  // The three optional strings are passed on as given, absent ones included, with the VariantBool
  // result slot last.
  com::HRESULT VerifyDevice(const std::optional<std::string>& mo, const std::optional<std::string>& f, const std::optional<std::string>& s, com::VariantBool* v) override { return Forward<&I::VerifyDevice>("CQorUtilities::VerifyDevice", mo, f, s, v); }
  com::HRESULT VerifyOption(const std::string& o, com::VariantBool* v) override { return Forward<&I::VerifyOption>("CQorUtilities::VerifyOption", o, v); }
  com::HRESULT WriteStateData(const com::Variant& v) override { return Forward<&I::WriteStateData>("CQorUtilities::WriteStateData", v); }
  // The module queries take two string slots, and both are handed on unchanged in the order the
  // core declares.
  com::HRESULT LeftModuleModel(std::string* m, std::string* v) override { return Forward<&I::LeftModuleModel>("CQorUtilities::LeftModuleModel", m, v); }
  com::HRESULT RightModuleModel(std::string* m, std::string* v) override { return Forward<&I::RightModuleModel>("CQorUtilities::RightModuleModel", m, v); }
  com::HRESULT LeftModuleSerialNumber(std::string* m, std::string* v) override { return Forward<&I::LeftModuleSerialNumber>("CQorUtilities::LeftModuleSerialNumber", m, v); }
  com::HRESULT RightModuleSerialNumber(std::string* m, std::string* v) override { return Forward<&I::RightModuleSerialNumber>("CQorUtilities::RightModuleSerialNumber", m, v); }
  com::HRESULT WaveformXUnits(std::string* v) override { return Forward<&I::WaveformXUnits>("CQorUtilities::WaveformXUnits", v); }
  com::HRESULT WaveformYUnits(std::string* v) override { return Forward<&I::WaveformYUnits>("CQorUtilities::WaveformYUnits", v); }
  // setSource keeps its lower camel case spelling in the context string too, so its reports read
  // "CQorUtilities::setSource".
  com::HRESULT setSource(const std::string& v) override { return Forward<&I::setSource>("CQorUtilities::setSource", v); }
  // clang-format on
};

}  // namespace server
