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
#include "com/errorinfo.h"
#include "com/hresult.h"
#include "com/variant.h"
#include "server/commands47310.h"
#include "server/coreparts47310.h"
#include "server/dispatch47310.h"
#include "server/entry.h"
#include "server/install47310.h"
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
#include "server/serverdispatch47310.h"
#include "server/serverinterfaces47310.h"
#include "server/waveforms47310.h"

namespace server {

// Its IDispatch answers IQorOrmelinZDXServer; the other interfaces are reached through
// their vtables, or late-bound through their own tables (server/dispatch47310.h).
class CCore47310
    : public com::DispatchObject<kQorOrmelinZDXServerTable, IUtilities47310, IAmplitude47310, ITime47310, IMeasure47310,
                                 IHistogram47310, IMaskTest47310, IMarker47310, ITDR47310, ITimebase47310,
                                 IResponse47310, IChannelCore47310, com::ISupportErrorInfo, IInstallSupport> {
 public:
  // Both arguments have defaults: the component factory reads the registry, and the range table is
  // the family's own from CRanges47310::Ranges47310(). A test can pass its own factory or table
  // instead.
  explicit CCore47310(CQorConnectObject::ComponentFactory components = CQorConnectObject::RegistryComponentFactory(),
                      std::span<const RangesRecord> ranges = CRanges47310::Ranges47310());

  // A reference to the connection member, valid as long as the core lives; calls on it reach the
  // connection directly, while the automation Connect and put_IO go through the control concern
  // instead.
  CQorConnectObject& Connection() noexcept { return connection_; }
  // Selects the connected model in the keyword and range tables (on every connection).
  void SetModel(std::string_view model);

  // --- IAmplitude47310 ---
  com::HRESULT AvgPower(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::AvgPower, c, u, m, v); }
  // Each reading member hands its row and arguments to Forward, which picks the concern by the
  // row's type; the arguments reach that concern's Run after the row and the result holder, in the
  // order written here.
  com::HRESULT VAmptd(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VAmptd, c, m, v); }
  com::HRESULT VPP(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VPP, c, m, v); }
  com::HRESULT Overshoot(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Overshoot, c, m, v); }
  com::HRESULT ACVrms(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::ACVrms, c, u, m, v); }
  com::HRESULT DCVrms(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::DCVrms, c, u, m, v); }
  com::HRESULT VTop(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VTop, c, m, v); }
  com::HRESULT VBase(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VBase, c, m, v); }
  com::HRESULT VMax(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VMax, c, m, v); }
  com::HRESULT VMin(std::int32_t c, std::string* m, double* v) override { return Forward(reading::VMin, c, m, v); }
  // The eye readings take the same channel, message and value as VPP; only the row differs, so a
  // new reading of this shape needs its own row and one line like these.
  com::HRESULT EyeHeight(std::int32_t c, std::string* m, double* v) override { return Forward(reading::EyeHeight, c, m, v); }
  com::HRESULT CrossingPercent(std::int32_t c, std::string* m, double* v) override { return Forward(reading::CrossingPercent, c, m, v); }
  com::HRESULT SignalToNoise(std::int32_t c, std::string* m, double* v) override { return Forward(reading::SignalToNoise, c, m, v); }
  com::HRESULT ZeroLevel(std::int32_t c, std::string* m, double* v) override { return Forward(reading::ZeroLevel, c, m, v); }
  com::HRESULT OneLevel(std::int32_t c, std::string* m, double* v) override { return Forward(reading::OneLevel, c, m, v); }
  com::HRESULT EyeAmplitude(std::int32_t c, std::string* m, double* v) override { return Forward(reading::EyeAmplitude, c, m, v); }

  // --- ITime47310 ---
  com::HRESULT FallTime(std::int32_t c, std::int32_t r, std::string* m, double* v) override { return Forward(reading::FallTime, c, r, m, v); }
  // RiseTime and FallTime pass one more integer, r, between the channel and the message, and it
  // reaches the concern unchanged.
  com::HRESULT RiseTime(std::int32_t c, std::int32_t r, std::string* m, double* v) override { return Forward(reading::RiseTime, c, r, m, v); }
  com::HRESULT JitterPP(std::int32_t c, std::string* m, double* v) override { return Forward(reading::JitterPP, c, m, v); }
  com::HRESULT JitterRMS(std::int32_t c, std::string* m, double* v) override { return Forward(reading::JitterRMS, c, m, v); }
  // EyeWidth takes no channel: units, message and value are all it passes, so its row's Run must
  // accept that shorter list or the call does not compile.
  com::HRESULT EyeWidth(const std::string& u, std::string* m, double* v) override { return Forward(reading::EyeWidth, u, m, v); }
  com::HRESULT BitRate(std::int32_t c, std::string* m, double* v) override { return Forward(reading::BitRate, c, m, v); }
  // The two duty-cycle-distortion readings take neither a channel nor units.
  com::HRESULT DutyCycleDistortionTime(std::string* m, double* v) override { return Forward(reading::DutyCycleDistortionTime, m, v); }
  com::HRESULT DutyCycleDistortionPerc(std::string* m, double* v) override { return Forward(reading::DutyCycleDistortionPerc, m, v); }
  com::HRESULT Period(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Period, c, m, v); }
  com::HRESULT Frequency(std::int32_t c, std::string* m, double* v) override { return Forward(reading::Frequency, c, m, v); }
  com::HRESULT PlusPulseWidth(std::int32_t c, std::string* m, double* v) override { return Forward(reading::PlusPulseWidth, c, m, v); }
  com::HRESULT MinusPulseWidth(std::int32_t c, std::string* m, double* v) override { return Forward(reading::MinusPulseWidth, c, m, v); }
  com::HRESULT DutyCycle(std::int32_t c, std::string* m, double* v) override { return Forward(reading::DutyCycle, c, m, v); }

  // --- IMeasure47310 (the sub-objects are the top-level object's, never the core's) ---
  com::HRESULT ExtinctionRatio(std::int32_t c, const std::string& u, std::string* m, double* v) override { return Forward(reading::ExtinctionRatio, c, u, m, v); }
  // These getters return E_NOTIMPL directly, outside Forward, so entry is never called, error_ is
  // not involved, and the out pointer is left as the caller passed it.
  com::HRESULT get_Amplitude(com::Ptr<IAmplitude47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Time(com::Ptr<ITime47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Histogram(com::Ptr<IHistogram47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_MaskTest(com::Ptr<IMaskTest47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Marker(com::Ptr<IMarker47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_TDR(com::Ptr<ITDR47310>*) override { return com::E_NOTIMPL; }

  // --- IHistogram47310 ---
  com::HRESULT HistogramOn(std::string* m, com::VariantBool* v) override { return Forward(question::HistogramOn, m, v); }
  // The histogram readings take no channel, only the message and value outputs.
  com::HRESULT Mean(std::string* m, double* v) override { return Forward(reading::Mean, m, v); }
  com::HRESULT Median(std::string* m, double* v) override { return Forward(reading::Median, m, v); }
  com::HRESULT Hits(std::string* m, double* v) override { return Forward(reading::Hits, m, v); }
  com::HRESULT StandardDev(std::string* m, double* v) override { return Forward(reading::StandardDev, m, v); }
  com::HRESULT OneSD(std::string* m, double* v) override { return Forward(reading::OneSD, m, v); }
  com::HRESULT TwoSD(std::string* m, double* v) override { return Forward(reading::TwoSD, m, v); }
  com::HRESULT ThreeSD(std::string* m, double* v) override { return Forward(reading::ThreeSD, m, v); }
  com::HRESULT Peak(std::string* m, double* v) override { return Forward(reading::Peak, m, v); }
  com::HRESULT PP(std::string* m, double* v) override { return Forward(reading::PP, m, v); }
  // Axis and WindowSource are questions with a single text output and no message slot, so their
  // rows' Run receives only the row, the result holder and that pointer.
  com::HRESULT Axis(std::string* v) override { return Forward(question::Axis, v); }
  com::HRESULT WindowSource(std::string* v) override { return Forward(question::WindowSource, v); }

  // --- IMaskTest47310 ---
  com::HRESULT MaskTestOn(std::string* m, com::VariantBool* v) override { return Forward(question::MaskTestOn, m, v); }
  // The mask-test counts come back as doubles through the same reading path as the amplitude and
  // time measurements.
  com::HRESULT WaveformCount(std::string* m, double* v) override { return Forward(reading::WaveformCount, m, v); }
  com::HRESULT FailedSamples(std::string* m, double* v) override { return Forward(reading::FailedSamples, m, v); }
  // MaskTestTitle is a question whose answer is a text rather than a number, with the message slot
  // first as in the readings.
  com::HRESULT MaskTestTitle(std::string* m, std::string* v) override { return Forward(question::MaskTestTitle, m, v); }

  // --- IMarker47310 ---
  com::HRESULT X1(std::string* m, double* v) override { return Forward(reading::X1, m, v); }
  com::HRESULT Y1(std::string* m, double* v) override { return Forward(reading::Y1, m, v); }
  com::HRESULT X2(std::string* m, double* v) override { return Forward(reading::X2, m, v); }
  com::HRESULT Y2(std::string* m, double* v) override { return Forward(reading::Y2, m, v); }
  com::HRESULT DeltaX(std::string* m, double* v) override { return Forward(reading::DeltaX, m, v); }
  com::HRESULT DeltaY(std::string* m, double* v) override { return Forward(reading::DeltaY, m, v); }
  // The marker sources, like the histogram axis, return a text with no message slot; the marker
  // units below do have one.
  com::HRESULT MarkerSource1(std::string* v) override { return Forward(question::MarkerSource1, v); }
  com::HRESULT MarkerSource2(std::string* v) override { return Forward(question::MarkerSource2, v); }
  com::HRESULT MarkerXUnits(std::string* m, std::string* v) override { return Forward(question::MarkerXUnits, m, v); }
  com::HRESULT MarkerYUnits(std::string* m, std::string* v) override { return Forward(question::MarkerYUnits, m, v); }

  // --- ITDR47310 ---
  com::HRESULT ResponseChannelStatus(std::int32_t mo, std::int32_t r, std::string* m, std::string* v) override { return Forward(question::ResponseChannelStatus, mo, r, m, v); }
  // The module-info questions take no module or index argument; the left and right modules each
  // have their own row.
  com::HRESULT LeftModuleInfo(std::string* m, std::string* v) override { return Forward(question::LeftModuleInfo, m, v); }
  com::HRESULT RightModuleInfo(std::string* m, std::string* v) override { return Forward(question::RightModuleInfo, m, v); }

  // --- ITimebase47310 ---
  com::HRESULT TimebaseUnits(std::string* m, std::string* v) override { return Forward(question::TimebaseUnits, m, v); }
  // ConcernOf chooses the concern from the row's type alone, so a numeric answer here does not by
  // itself send the call to the measurements concern.
  com::HRESULT TimebaseDelay(const std::string& u, std::string* m, double* v) override { return Forward(question::TimebaseDelay, u, m, v); }
  com::HRESULT TimebaseScale(const std::string& u, std::string* m, double* v) override { return Forward(question::TimebaseScale, u, m, v); }
  // The TDR questions take mo and r ahead of the message, in that order, in both the ITDR47310 and
  // the ITimebase47310 members.
  com::HRESULT TDRHorzRange(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRHorzRange, mo, r, m, v); }
  com::HRESULT TDRHorzPos(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRHorzPos, mo, r, m, v); }
  com::HRESULT TDRRiseTime(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRRiseTime, mo, r, m, v); }
  com::HRESULT TDRVertOffset(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRVertOffset, mo, r, m, v); }
  com::HRESULT TDRVertRange(std::int32_t mo, std::int32_t r, std::string* m, double* v) override { return Forward(question::TDRVertRange, mo, r, m, v); }

  // --- IResponse47310 (no response objects from the core) ---
  com::HRESULT Item(std::int32_t) override { return com::E_NOTIMPL; }
  // The core has no response objects: Item and get_Count return E_NOTIMPL without touching their
  // arguments, while get_RespEnabled is defined out of line.
  com::HRESULT get_Count(std::int32_t*) override { return com::E_NOTIMPL; }
  com::HRESULT get_RespEnabled(std::int32_t resp, com::VariantBool* enabled) override;

  // --- IChannelCore47310 ---
  com::HRESULT get_NumberOfChannels(std::int32_t* count) override;
  // The channel object reaches these four through RaisingForward with its own channel number in
  // front: its get_Enabled maps to get_ChannelEnable, while put_Enabled, ChannelScale and
  // ChannelOffset keep their names.
  com::HRESULT get_ChannelEnable(std::int32_t channel, com::VariantBool* enabled) override;
  com::HRESULT put_Enabled(std::int32_t channel, com::VariantBool enabled) override;
  com::HRESULT ChannelScale(std::int32_t channel, std::string* m, double* v) override;
  com::HRESULT ChannelOffset(std::int32_t channel, std::string* m, double* v) override;

  // clang-format off
  // --- IQorOrmelinZDXServer: the connection (the sub-objects are the top-level object's) ---
  com::HRESULT Close() override { return connection_.Close(); }
  // Connect goes through the control concern, not through the connection object that Close and the
  // getters below use directly.
  com::HRESULT Connect(const std::optional<std::string>& name, const std::optional<std::string>& io_prog_id) override { return control_.Connect(name, io_prog_id); }
  com::HRESULT get_ConnectionName(std::string* name) override { return connection_.get_ConnectionName(name); }
  com::HRESULT get_ConnectedModel(std::string* model) override { return connection_.get_ConnectedModel(model); }
  com::HRESULT get_ConnectedStatus(com::VariantBool* connected) override { return connection_.get_ConnectedStatus(connected); }
  // The raw read and write members are defined out of line rather than forwarded.
  com::HRESULT ReadValue(com::Variant* value, const std::string& format) override;
  com::HRESULT WriteValue(const com::Variant& value) override;
  com::HRESULT ReadBytes(std::int32_t* count, com::Variant* data) override;
  com::HRESULT WriteBytes(std::int32_t count, const com::Variant& data) override;
  // Screen images belong to the screen concern; the format integer is passed through unchanged to
  // both the picture form and the file form.
  com::HRESULT GetScreenImage(std::int32_t format, com::Ptr<com::IPicture>* picture) override { return screen_.GetScreenImage(format, picture); }
  com::HRESULT SaveScreenImage(const std::string& file_name, std::int32_t format) override { return screen_.SaveScreenImage(file_name, format); }
  // As with the Measure getters, the tree's sub-objects are the top-level object's, so these
  // return E_NOTIMPL outside any entry.
  com::HRESULT get_Channels(com::Ptr<IChannels47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Measure(com::Ptr<IMeasure47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Utilities(com::Ptr<IUtilities47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Timebase(com::Ptr<ITimebase47310>*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Response(com::Ptr<IResponse47310>*) override { return com::E_NOTIMPL; }
  // Commands that return no answer go through control_.Run with an action row; RecallState and
  // SaveState below add the state number as a second argument.
  com::HRESULT AutoScale() override { return control_.Run(action::AutoScale); }
  com::HRESULT Digitize() override { return control_.Run(action::Digitize); }
  // The waveform members hand every output pointer straight to the waveforms concern; in the
  // single-channel forms, c and r come first, as in the readings.
  com::HRESULT GetAllWaveformData(com::Variant* d, std::int32_t* start, std::int32_t* width) override { return waveforms_.GetAllWaveformData(d, start, width); }
  com::HRESULT GetWaveformData(std::int32_t c, std::int32_t r, com::Variant* t, com::Variant* d, std::int32_t* start, std::int32_t* width) override { return waveforms_.GetWaveformData(c, r, t, d, start, width); }
  com::HRESULT GetWaveformArrays(std::int32_t c, std::int32_t r, com::Variant* t, com::Variant* d, std::int32_t* start, std::int32_t* width) override { return waveforms_.GetWaveformArrays(c, r, t, d, start, width); }
  com::HRESULT GetAcquisitionPoints(std::int32_t* points) override { return waveforms_.GetAcquisitionPoints(points); }
  com::HRESULT Run() override { return control_.Run(action::Run); }
  com::HRESULT SingleTrigger() override { return control_.Run(action::SingleTrigger); }
  com::HRESULT StopTrigger() override { return control_.Run(action::StopTrigger); }
  // The measurements concern reads the mode with nullptr in its message slot, since
  // GetInstrumentMode has no message to fill.
  com::HRESULT GetInstrumentMode(std::int32_t* mode) override { return measurements_.ReadMode(mode, nullptr); }

  // --- IUtilities47310: the identity of the component ---
  com::HRESULT ComponentManufacturer(std::string* text) override { return control_.ComponentManufacturer(text); }
  com::HRESULT ComponentDescription(std::string* text) override { return control_.ComponentDescription(text); }
  com::HRESULT ComponentVersion(std::string* text) override { return control_.ComponentVersion(text); }
  com::HRESULT ComponentProgID(std::string* text) override { return control_.ComponentProgID(text); }
  // The instance name is read and written through control_, which also supplies the component
  // texts above.
  com::HRESULT get_InstanceName(std::string* name) override { return control_.GetInstanceName(name); }
  com::HRESULT put_InstanceName(const std::optional<std::string>& name) override { return control_.PutInstanceName(name); }
  // --- IUtilities47310: the connection's properties and checks ---
  com::HRESULT get_DetectDeviceErrors(com::VariantBool* on) override { return connection_.get_DetectDeviceErrors(on); }
  // These properties are the connection's own; the core adds no step between the call and
  // connection_.
  com::HRESULT put_DetectDeviceErrors(com::VariantBool on) override { return connection_.put_DetectDeviceErrors(on); }
  com::HRESULT get_InstrumentFirmwareVersion(std::string* v) override { return connection_.get_InstrumentFirmwareVersion(v); }
  com::HRESULT put_InstrumentFirmwareVersion(const std::optional<std::string>& v) override { return connection_.put_InstrumentFirmwareVersion(v); }
  com::HRESULT get_InstrumentManufacturer(std::string* v) override { return connection_.get_InstrumentManufacturer(v); }
  com::HRESULT put_InstrumentManufacturer(const std::optional<std::string>& v) override { return connection_.put_InstrumentManufacturer(v); }
  com::HRESULT get_InstrumentModel(std::string* v) override { return connection_.get_InstrumentModel(v); }
  com::HRESULT put_InstrumentModel(const std::optional<std::string>& v) override { return connection_.put_InstrumentModel(v); }
  com::HRESULT get_InstrumentOptions(com::Variant* options) override { return connection_.get_InstrumentOptions(options); }
  com::HRESULT get_InstrumentSerialNumber(std::string* v) override { return connection_.get_InstrumentSerialNumber(v); }
  com::HRESULT put_InstrumentSerialNumber(const std::optional<std::string>& v) override { return connection_.put_InstrumentSerialNumber(v); }
  com::HRESULT get_IO(com::Ptr<com::IUnknown>* io) override { return connection_.get_IO(io); }
  // Setting the I/O component goes through control_.PutIO, while get_IO and get_IOProgID read
  // connection_ directly.
  com::HRESULT put_IO(com::IUnknown* io) override { return control_.PutIO(io); }
  com::HRESULT get_IOProgID(std::string* prog_id) override { return connection_.get_IOProgID(prog_id); }
  com::HRESULT QueryInstrumentError(std::int32_t* number, std::string* message) override { return connection_.QueryInstrumentError(number, message); }
  com::HRESULT get_Timeout(std::int32_t* ms) override { return connection_.get_Timeout(ms); }
  com::HRESULT put_Timeout(std::int32_t ms) override { return connection_.put_Timeout(ms); }
  // The three optional texts are passed as given, so both an empty optional and a present text
  // reach connection_.VerifyDevice unchanged.
  com::HRESULT VerifyDevice(const std::optional<std::string>& model, const std::optional<std::string>& firmware, const std::optional<std::string>& serial, com::VariantBool* matches) override { return connection_.VerifyDevice(model, firmware, serial, matches); }
  com::HRESULT VerifyOption(const std::string& option, com::VariantBool* present) override { return connection_.VerifyOption(option, present); }
  // --- IUtilities47310: the instrument as a whole ---
  com::HRESULT ClearDevice() override { return control_.ClearDevice(); }
  // ClearStatus is an action row run by control_, whereas ClearDevice above has a control method
  // of its own.
  com::HRESULT ClearStatus() override { return control_.Run(action::ClearStatus); }
  com::HRESULT get_PanelLock(com::VariantBool* locked) override { return control_.GetPanelLock(locked); }
  com::HRESULT put_PanelLock(com::VariantBool locked) override { return control_.PutPanelLock(locked); }
  com::HRESULT Preset() override { return control_.Run(action::Preset); }
  com::HRESULT get_RangeChecking(com::VariantBool* on) override { return control_.GetRangeChecking(on); }
  com::HRESULT put_RangeChecking(com::VariantBool on) override { return control_.PutRangeChecking(on); }
  com::HRESULT ReadStateData(com::Variant* block) override { return control_.ReadStateData(block); }
  // The state number is passed to Run unchanged; no range is checked here.
  com::HRESULT RecallState(std::int32_t state) override { return control_.Run(action::RecallState, state); }
  com::HRESULT Reset() override { return control_.Run(action::Reset); }
  com::HRESULT SaveState(std::int32_t state) override { return control_.Run(action::SaveState, state); }
  // The interface gives the message before the result, but control_.SelfTest takes the result
  // first, so the two are swapped here to match.
  com::HRESULT SelfTest(std::string* message, std::int32_t* result) override { return control_.SelfTest(result, message); }
  com::HRESULT SupportedModels(com::Variant* models) override { return control_.SupportedModels(models); }
  com::HRESULT WriteStateData(const com::Variant& block) override { return control_.WriteStateData(block); }
  // --- IUtilities47310: its own members ---
  com::HRESULT LeftModuleModel(std::string* m, std::string* v) override { return Forward(question::LeftModuleModel, m, v); }
  // The module model and serial-number questions have one row for each side, each with a message
  // slot.
  com::HRESULT RightModuleModel(std::string* m, std::string* v) override { return Forward(question::RightModuleModel, m, v); }
  com::HRESULT LeftModuleSerialNumber(std::string* m, std::string* v) override { return Forward(question::LeftModuleSerialNumber, m, v); }
  com::HRESULT RightModuleSerialNumber(std::string* m, std::string* v) override { return Forward(question::RightModuleSerialNumber, m, v); }
  // The waveform unit questions return only a text, with no message slot.
  com::HRESULT WaveformXUnits(std::string* v) override { return Forward(question::WaveformXUnits, v); }
  com::HRESULT WaveformYUnits(std::string* v) override { return Forward(question::WaveformYUnits, v); }
  // setSource bypasses Forward and calls the waveforms concern's SetSource directly, so no entry
  // runs for it in this class.
  com::HRESULT setSource(const std::string& value) override { return waveforms_.SetSource(value); }
  // clang-format on

  // --- ISupportErrorInfo: every automation interface of the core describes its failures ---
  com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override;

  // --- IInstallSupport: the resources and help file of the core and its connection ---
  com::HRESULT InstallResources(com::IUnknown* resources) override;
  // InstallResources and InstallHelpfile are defined out of line; the help-file name may be
  // absent.
  com::HRESULT InstallHelpfile(const std::optional<std::string>& name) override;

  // The error object that Forward passes to entry, exposed by reference for as long as the core
  // lives.
  CQorErrorObject& ErrorObject() noexcept { return error_; }

 private:
  // The connection's I/O component; E_UNEXPECTED when none is loaded.
  com::Ptr<io::IIO> LoadedIO(ResultVar& hr);
  // The forwarding helper: runs the row's concern inside the entry of the row's context.
  template <class Row, class... Args>
  com::HRESULT Forward(const Row& row, Args&&... args) noexcept {
    // Forward is noexcept, so an exception leaving entry ends the program. The lambda captures the
    // arguments by reference and must run before Forward returns; entry's return value is
    // Forward's.
    return entry(error_, row.context, Kind::method,
                 [&](ResultVar& hr) { return ConcernOf(row).Run(row, hr, std::forward<Args>(args)...); });
  }
  // ConcernOf is overloaded on the row's type and resolved at compile time: Reading and
  // EdgeReading rows go to measurements_, and the four question kinds go to queries_. A row of any
  // other type does not compile.
  Measurements47310& ConcernOf(const Reading&) noexcept { return measurements_; }
  Measurements47310& ConcernOf(const EdgeReading&) noexcept { return measurements_; }
  InstrumentQueries47310& ConcernOf(const TextQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const TdrQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const TimebaseQuestion&) noexcept { return queries_; }
  InstrumentQueries47310& ConcernOf(const StateQuestion&) noexcept { return queries_; }

  // Members are built in this order and destroyed in reverse; any member initialised from an
  // earlier one must stay declared after it.
  CQorErrorObject error_;
  CCommands47310 commands_;
  CKeywords47310 keywords_;
  // SetModel selects the connected model in keywords_ and ranges_; until it runs, they keep
  // whatever selection their construction gave them.
  CRanges47310 ranges_;
  // The connection whose properties the IUtilities47310 members above pass through directly.
  CQorConnectObject connection_;
  CoreParts47310 parts_;
  // Serves the reading rows and GetInstrumentMode.
  Measurements47310 measurements_;
  // Serves every question row that ConcernOf routes here.
  InstrumentQueries47310 queries_;
  // Serves the waveform data, the acquisition points and setSource.
  Waveforms47310 waveforms_;
  ScreenImage47310 screen_;
  // control_ is declared last, so it is built after every other table and concern.
  InstrumentControl47310 control_;
};

}  // namespace server
