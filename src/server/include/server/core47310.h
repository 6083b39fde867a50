// CCore47310: the one object that performs every instrument exchange of the server. The
// tree objects that clients hold forward to its interfaces; each automation member here is
// one line naming its row of the concern's tables (context, command id, form), run through
// Forward. The exchanges themselves live in the concerns: Measurements47310,
// InstrumentQueries47310, Waveforms47310.
//
//   auto core = com::make<server::CCore47310>();
//   core->Connection().put_IO(io);  ...ConnectInstrument(&model); core->SetModel(model);
//   double volts; std::string result;
//   core->VPP(1, &result, &volts);   // result: "0, Result correct. No problem found."
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/variant.h"
#include "server/commands47310.h"
#include "server/coreparts47310.h"
#include "server/dispatch47310.h"
#include "server/entry.h"
#include "server/instrumentcontrol47310.h"
#include "server/instrumentqueries47310.h"
#include "server/interfaces47310.h"
#include "server/keywords47310.h"
#include "server/measurements47310.h"
#include "server/progids.h"
#include "server/qorconnectobject.h"
#include "server/qorerrorobject.h"
#include "server/ranges47310.h"
#include "server/screenimage47310.h"
#include "server/waveforms47310.h"

namespace server {

class CCore47310 : public com::DispatchObject<kAmplitude47310Table, ITime47310, IMeasure47310, IHistogram47310,
                                              IMaskTest47310, IMarker47310, ITDR47310, ITimebase47310,
                                              IResponse47310, IChannelCore47310> {
 public:
  explicit CCore47310(CQorConnectObject::ComponentFactory components = CQorConnectObject::RegistryComponentFactory(),
                      std::span<const RangesRecord> ranges = CRanges47310::Ranges47310());

  CQorConnectObject& Connection() noexcept { return connection_; }
  // Selects the connected model in the keyword and range tables (on every connection).
  void SetModel(std::string_view model);

  // --- IAmplitude47310 ---
  com::HRESULT AvgPower(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::AvgPower, c, u, m, v); }
  com::HRESULT VAmptd(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VAmptd, c, m, v); }
  com::HRESULT VPP(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VPP, c, m, v); }
  com::HRESULT Overshoot(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Overshoot, c, m, v); }
  com::HRESULT ACVrms(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::ACVrms, c, u, m, v); }
  com::HRESULT DCVrms(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::DCVrms, c, u, m, v); }
  com::HRESULT VTop(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VTop, c, m, v); }
  com::HRESULT VBase(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VBase, c, m, v); }
  com::HRESULT VMax(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VMax, c, m, v); }
  com::HRESULT VMin(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VMin, c, m, v); }
  com::HRESULT EyeHeight(std::int32_t c, std::string* m, double* v) override { return Forward(reading::EyeHeight, c, m, v); }
  com::HRESULT CrossingPercent(std::int32_t c, std::string* m, double* v) override { return Forward(reading::CrossingPercent, c, m, v); }
  com::HRESULT SignalToNoise(std::int32_t c, std::string* m, double* v) override { return Forward(reading::SignalToNoise, c, m, v); }
  com::HRESULT ZeroLevel(std::int32_t c, std::string* m, double* v) override { return Forward(reading::ZeroLevel, c, m, v); }
  com::HRESULT OneLevel(std::int32_t c, std::string* m, double* v) override { return Forward(reading::OneLevel, c, m, v); }
  com::HRESULT EyeAmplitude(std::int32_t c, std::string* m, double* v) override { return Forward(reading::EyeAmplitude, c, m, v); }

  // --- ITime47310 ---
  com::HRESULT FallTime(std::int32_t c, std::int32_t r, std::string* m, double* v) override { return Forward(reading::FallTime, c, r, m, v); }
  com::HRESULT RiseTime(std::int32_t c, std::int32_t r, std::string* m, double* v) override { return Forward(reading::RiseTime, c, r, m, v); }
  com::HRESULT JitterPP(std::int32_t c, std::string* m, double* v) override { return Forward(reading::JitterPP, c, m, v); }
  com::HRESULT JitterRMS(std::int32_t c, std::string* m, double* v) override { return Forward(reading::JitterRMS, c, m, v); }
  com::HRESULT EyeWidth(const std::string& u, std::string* m, double* v) override { return Forward(reading::EyeWidth, u, m, v); }
  com::HRESULT BitRate(std::int32_t c, std::string* m, double* v) override { return Forward(reading::BitRate, c, m, v); }
  com::HRESULT DutyCycleDistortionTime(std::string* m, double* v) override { return Forward(reading::DutyCycleDistortionTime, m, v); }
  com::HRESULT DutyCycleDistortionPerc(std::string* m, double* v) override { return Forward(reading::DutyCycleDistortionPerc, m, v); }
  com::HRESULT Period(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Period, c, m, v); }
  com::HRESULT Frequency(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Frequency, c, m, v); }
  com::HRESULT PlusPulseWidth(std::int32_t c, std::string* m, double* v) override { return Forward(reading::PlusPulseWidth, c, m, v); }
  com::HRESULT MinusPulseWidth(std::int32_t c, std::string* m, double* v) override { return Forward(reading::MinusPulseWidth, c, m, v); }
  com::HRESULT DutyCycle(std::int32_t c, std::string* m, double* v) override { return Forward(reading::DutyCycle, c, m, v); }

  // --- IMeasure47310 (the sub-objects are the top-level object's, never the core's) ---
  com::HRESULT ExtinctionRatio(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::ExtinctionRatio, c, u, m, v); }
  com::HRESULT get_Amplitude(com::Ptr<IAmplitude47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Time(com::Ptr<ITime47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Histogram(com::Ptr<IHistogram47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_MaskTest(com::Ptr<IMaskTest47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Marker(com::Ptr<IMarker47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_TDR(com::Ptr<ITDR47310>*) override { return com::E_NOTIMPL; }

  // --- IHistogram47310 ---
  com::HRESULT HistogramOn(std::string* m, com::VariantBool* v) override { return Forward(question::HistogramOn, m, v); }
  com::HRESULT Mean(std::string* m, double* v) override { return Forward(reading::Mean, m, v); }
  com::HRESULT Median(std::string* m, double* v) override { return Forward(reading::Median, m, v); }
  com::HRESULT Hits(std::string* m, double* v) override { return Forward(reading::Hits, m, v); }
  com::HRESULT StandardDev(std::string* m, double* v) override { return Forward(reading::StandardDev, m, v); }
  com::HRESULT OneSD(std::string* m, double* v) override { return Forward(reading::OneSD, m, v); }
  com::HRESULT TwoSD(std::string* m, double* v) override { return Forward(reading::TwoSD, m, v); }
  com::HRESULT ThreeSD(std::string* m, double* v) override { return Forward(reading::ThreeSD, m, v); }
  com::HRESULT Peak(std::string* m, double* v) override { return Forward(reading::Peak, m, v); }
  com::HRESULT PP(std::string* m, double* v) override { return Forward(reading::PP, m, v); }
  com::HRESULT Axis(std::string* v) override { return Forward(question::Axis, v); }
  com::HRESULT WindowSource(std::string* v) override { return Forward(question::WindowSource, v); }

  // --- IMaskTest47310 ---
  com::HRESULT MaskTestOn(std::string* m, com::VariantBool* v) override { return Forward(question::MaskTestOn, m, v); }
  com::HRESULT WaveformCount(std::string* m, double* v) override { return Forward(reading::WaveformCount, m, v); }
  com::HRESULT FailedSamples(std::string* m, double* v) override { return Forward(reading::FailedSamples, m, v); }
  com::HRESULT MaskTestTitle(std::string* m, std::string* v) override { return Forward(question::MaskTestTitle, m, v); }

  // --- IMarker47310 ---
  com::HRESULT X1(std::string* m, double* v) override { return Forward(reading::X1, m, v); }
  com::HRESULT Y1(std::string* m, double* v) override { return Forward(reading::Y1, m, v); }
  com::HRESULT X2(std::string* m, double* v) override { return Forward(reading::X2, m, v); }
  com::HRESULT Y2(std::string* m, double* v) override { return Forward(reading::Y2, m, v); }
  com::HRESULT DeltaX(std::string* m, double* v) override { return Forward(reading::DeltaX, m, v); }
  com::HRESULT DeltaY(std::string* m, double* v) override { return Forward(reading::DeltaY, m, v); }
  com::HRESULT MarkerSource1(std::string* v) override { return Forward(question::MarkerSource1, v); }
  com::HRESULT MarkerSource2(std::string* v) override { return Forward(question::MarkerSource2, v); }
  com::HRESULT MarkerXUnits(std::string* m, std::string* v) override { return Forward(question::MarkerXUnits, m, v); }
  com::HRESULT MarkerYUnits(std::string* m, std::string* v) override { return Forward(question::MarkerYUnits, m, v); }

  // --- ITDR47310 ---
  com::HRESULT ResponseChannelStatus(std::int32_t mo, std::int32_t r, std::string* m, std::string* v) override { return Forward(question::ResponseChannelStatus, mo, r, m, v); }
  com::HRESULT LeftModuleInfo(std::string* m, std::string* v) override { return Forward(question::LeftModuleInfo, m, v); }
  com::HRESULT RightModuleInfo(std::string* m, std::string* v) override { return Forward(question::RightModuleInfo, m, v); }

  // --- ITimebase47310 ---
  com::HRESULT TimebaseUnits(std::string* m, std::string* v) override { return Forward(question::TimebaseUnits, m, v); }
  com::HRESULT TimebaseDelay(const std::string& u, std::string* m, double* v) override { return Forward(question::TimebaseDelay, u, m, v); }
  com::HRESULT TimebaseScale(const std::string& u, std::string* m, double* v) override { return Forward(question::TimebaseScale, u, m, v); }
  com::HRESULT TDRHorzRange(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRHorzRange, mo, r, m, v); }
  com::HRESULT TDRHorzPos(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRHorzPos, mo, r, m, v); }
  com::HRESULT TDRRiseTime(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRRiseTime, mo, r, m, v); }
  com::HRESULT TDRVertOffset(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRVertOffset, mo, r, m, v); }
  com::HRESULT TDRVertRange(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRVertRange, mo, r, m, v); }

  // --- IResponse47310 (no response objects from the core) ---
  com::HRESULT Item(std::int32_t) override { return com::E_NOTIMPL; }
  com::HRESULT get_Count(std::int32_t*) override { return com::E_NOTIMPL; }
  com::HRESULT get_RespEnabled(std::int32_t resp, com::VariantBool* enabled) override;

  // --- IChannelCore47310 ---
  com::HRESULT get_NumberOfChannels(std::int32_t* count) override;
  com::HRESULT get_ChannelEnable(std::int32_t channel, com::VariantBool* enabled) override;
  com::HRESULT put_Enabled(std::int32_t channel, com::VariantBool enabled) override;
  com::HRESULT ChannelScale(std::int32_t channel, std::string* m, double* v) override;
  com::HRESULT ChannelOffset(std::int32_t channel, std::string* m, double* v) override;

  // --- the members of the top-level and utilities interfaces that the core carries ---
  com::HRESULT GetInstrumentMode(std::int32_t* mode) { return measurements_.ReadMode(mode, nullptr); }
  com::HRESULT GetWaveformData(std::int32_t c, std::int32_t r, com::Variant* t, com::Variant* d, std::int32_t* start, std::int32_t* width) { return waveforms_.GetWaveformData(c, r, t, d, start, width); }
  com::HRESULT GetAllWaveformData(com::Variant* d, std::int32_t* start, std::int32_t* width) { return waveforms_.GetAllWaveformData(d, start, width); }
  com::HRESULT GetAcquisitionPoints(std::int32_t* points) { return waveforms_.GetAcquisitionPoints(points); }
  com::HRESULT setSource(const std::string& value) { return waveforms_.SetSource(value); }
  com::HRESULT WaveformXUnits(std::string* v) { return Forward(question::WaveformXUnits, v); }
  com::HRESULT WaveformYUnits(std::string* v) { return Forward(question::WaveformYUnits, v); }
  com::HRESULT LeftModuleModel(std::string* m, std::string* v) { return Forward(question::LeftModuleModel, m, v); }
  com::HRESULT RightModuleModel(std::string* m, std::string* v) { return Forward(question::RightModuleModel, m, v); }
  com::HRESULT LeftModuleSerialNumber(std::string* m, std::string* v) { return Forward(question::LeftModuleSerialNumber, m, v); }
  com::HRESULT RightModuleSerialNumber(std::string* m, std::string* v) { return Forward(question::RightModuleSerialNumber, m, v); }

  // --- screen images (ScreenImage47310) ---
  com::HRESULT GetScreenImage(std::int32_t format, com::Ptr<com::IPicture>* picture) { return screen_.GetScreenImage(format, picture); }
  com::HRESULT SaveScreenImage(const std::string& file_name, std::int32_t format) { return screen_.SaveScreenImage(file_name, format); }

  // --- the instrument as a whole (InstrumentControl47310) ---
  com::HRESULT Connect(const std::optional<std::string>& name, const std::optional<std::string>& io_prog_id) { return control_.Connect(name, io_prog_id); }
  com::HRESULT put_IO(com::IUnknown* io) { return control_.PutIO(io); }
  com::HRESULT AutoScale() { return control_.Run(action::AutoScale); }
  com::HRESULT Digitize() { return control_.Run(action::Digitize); }
  com::HRESULT Run() { return control_.Run(action::Run); }
  com::HRESULT SingleTrigger() { return control_.Run(action::SingleTrigger); }
  com::HRESULT StopTrigger() { return control_.Run(action::StopTrigger); }
  com::HRESULT Reset() { return control_.Run(action::Reset); }
  com::HRESULT Preset() { return control_.Run(action::Preset); }
  com::HRESULT ClearStatus() { return control_.Run(action::ClearStatus); }
  com::HRESULT ClearDevice() { return control_.ClearDevice(); }
  com::HRESULT SaveState(std::int32_t state) { return control_.Run(action::SaveState, state); }
  com::HRESULT RecallState(std::int32_t state) { return control_.Run(action::RecallState, state); }
  com::HRESULT get_PanelLock(com::VariantBool* locked) { return control_.GetPanelLock(locked); }
  com::HRESULT put_PanelLock(com::VariantBool locked) { return control_.PutPanelLock(locked); }
  com::HRESULT get_RangeChecking(com::VariantBool* on) { return control_.GetRangeChecking(on); }
  com::HRESULT put_RangeChecking(com::VariantBool on) { return control_.PutRangeChecking(on); }
  com::HRESULT ReadStateData(com::Variant* block) { return control_.ReadStateData(block); }
  com::HRESULT WriteStateData(const com::Variant& block) { return control_.WriteStateData(block); }
  com::HRESULT SelfTest(std::int32_t* result, std::string* message) { return control_.SelfTest(result, message); }
  com::HRESULT SupportedModels(com::Variant* models) { return control_.SupportedModels(models); }
  com::HRESULT ComponentDescription(std::string* text) { return control_.ComponentDescription(text); }
  com::HRESULT ComponentManufacturer(std::string* text) { return control_.ComponentManufacturer(text); }
  com::HRESULT ComponentVersion(std::string* text) { return control_.ComponentVersion(text); }
  com::HRESULT ComponentProgID(std::string* text) { return control_.ComponentProgID(text); }
  com::HRESULT get_InstanceName(std::string* name) { return control_.GetInstanceName(name); }
  com::HRESULT put_InstanceName(const std::optional<std::string>& name) { return control_.PutInstanceName(name); }

  CQorErrorObject& ErrorObject() noexcept { return error_; }

 private:
  // The forwarding helper: runs the row's concern inside the entry of the row's context.
  template <class Row, class... Args>
  com::HRESULT Forward(const Row& row, Args&&... args) noexcept {
    return entry(error_, row.context, Kind::method,
                 [&](ResultVar& hr) { return ConcernOf(row).Run(row, hr, std::forward<Args>(args)...); });
  }
  Measurements47310& ConcernOf(const Reading&) noexcept { return measurements_; }
  Measurements47310& ConcernOf(const EdgeReading&) noexcept { return measurements_; }
  InstrumentQueries47310& ConcernOf(const TextQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const TdrQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const TimebaseQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const StateQuestion&) noexcept { return queries_; }

  CQorErrorObject error_;
  CCommands47310 commands_;
  CKeywords47310 keywords_;
  CRanges47310 ranges_;
  CQorConnectObject connection_;
  CoreParts47310 parts_;
  Measurements47310 measurements_;
  InstrumentQueries47310 queries_;
  Waveforms47310 waveforms_;
  ScreenImage47310 screen_;
  InstrumentControl47310 control_;
};

}  // namespace server
