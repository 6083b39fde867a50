// The automation interfaces of the measurement objects that the core implements, in slot
// order (slots 0 to 6 are IUnknown and IDispatch), and the core's internal channel
// interface. The tree objects that clients hold implement the same interfaces and forward
// to the core; the dispatch tables are in server/dispatch47310.h.
//
// Parameters: Channel is the analog-channel number 1 to 4; ErrorMsg is the optional text
// out-parameter of the measurement methods (null when the caller left it out); the last
// pointer is the [out,retval] value.
#pragma once

#include <cstdint>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace server {

// IAmplitude47310's sixteen methods fill slots 7 to 22 in declaration order, AvgPower in 7 and
// EyeAmplitude in 22. Each is answered by the reading row of the same name, so reordering or
// inserting a method here shifts every later slot under clients already built.
struct IAmplitude47310 : com::IDispatch {
  // A request for this interface is matched against this identifier, so it stays fixed as long as
  // the slot layout below does.
  static constexpr com::Guid iid = com::Guid::literal("{EF6D21C2-688D-11D4-B106-0050DAC92304}");
  using base = com::IDispatch;

  // AvgPower reports its failures under CCore47310::MaxVoltage. It is a units measurement: the
  // query carries the caller's Units text followed by the channel.
  virtual com::HRESULT AvgPower(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Volts) = 0;
  virtual com::HRESULT VAmptd(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT VPP(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Overshoot(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  // ACVrms and DCVrms are both units measurements. They differ only in what follows the Units
  // text: the AC form of the channel for one, the DC form for the other.
  virtual com::HRESULT ACVrms(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DCVrms(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT VTop(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT VBase(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT VMax(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT VMin(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  // From EyeHeight to EyeAmplitude the rows are plain measurements: one query, and the first value
  // of its reply.
  virtual com::HRESULT EyeHeight(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT CrossingPercent(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT SignalToNoise(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT ZeroLevel(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT OneLevel(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT EyeAmplitude(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
};

// ITime47310's thirteen methods fill slots 7 to 19, FallTime in 7 and DutyCycle in 19.
struct ITime47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{EF6D21C1-688D-11D4-B106-0050DAC92304}");
  using base = com::IDispatch;

  // FallTime and RiseTime pick their query by instrument mode. In oscilloscope mode it is a
  // channel measurement, in eye mode a plain one on the eye query. In TDR mode the response
  // keyword is appended to the channel query.
  virtual com::HRESULT FallTime(std::int32_t Channel, std::int32_t IsResponse, std::string* ErrorMsg, double* Seconds) = 0;
  virtual com::HRESULT RiseTime(std::int32_t Channel, std::int32_t IsResponse, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT JitterPP(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT JitterRMS(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  // EyeWidth takes no channel, so its units measurement puts nothing after the Units text.
  virtual com::HRESULT EyeWidth(const std::string& Units, std::string* ErrorMsg, double* Value) = 0;
  // BitRate and both duty-cycle-distortion members are plain measurements. The members from Period
  // on are channel measurements, which return E_UNEXPECTED when the channel is off.
  virtual com::HRESULT BitRate(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DutyCycleDistortionTime(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DutyCycleDistortionPerc(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Period(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Frequency(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT PlusPulseWidth(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT MinusPulseWidth(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DutyCycle(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
};

// IHistogram47310's twelve methods fill slots 7 to 18. Mean through PP are plain measurements of
// the histogram queries.
struct IHistogram47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{FD67FB23-5F44-11D4-B100-0050DAC92304}");
  using base = com::IDispatch;

  // HistogramOn is read as a state question with an on/off reply.
  virtual com::HRESULT HistogramOn(std::string* ErrorMsg, com::VariantBool* bEnable) = 0;
  virtual com::HRESULT Mean(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Median(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Hits(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT StandardDev(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT OneSD(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TwoSD(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT ThreeSD(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Peak(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT PP(std::string* ErrorMsg, double* Value) = 0;
  // Axis and WindowSource have no ErrorMsg. Each answers the first line of field 0 of its reply.
  virtual com::HRESULT Axis(std::string* Value) = 0;
  virtual com::HRESULT WindowSource(std::string* Value) = 0;
};

// IMaskTest47310's four methods fill slots 7 to 10.
struct IMaskTest47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{2FCC03C6-6173-11D4-B101-0050DAC92304}");
  using base = com::IDispatch;

  // MaskTestOn's reply kind is zero/one, where HistogramOn's is on/off.
  virtual com::HRESULT MaskTestOn(std::string* ErrorMsg, com::VariantBool* Value) = 0;
  // WaveformCount and FailedSamples are plain measurements.
  virtual com::HRESULT WaveformCount(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT FailedSamples(std::string* ErrorMsg, double* Value) = 0;
  // MaskTestTitle answers the first line of field 0 of the title reply.
  virtual com::HRESULT MaskTestTitle(std::string* ErrorMsg, std::string* Value) = 0;
};

// IMarker47310's ten methods fill slots 7 to 16. X1 through DeltaY are plain measurements.
struct IMarker47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{EEFFFE70-B40C-11D4-951D-00C04F29D383}");
  using base = com::IDispatch;

  virtual com::HRESULT X1(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Y1(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT X2(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT Y2(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DeltaX(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT DeltaY(std::string* ErrorMsg, double* Value) = 0;
  // MarkerSource1 and MarkerSource2 have no ErrorMsg. Each answers the first line of field 0 of
  // its reply.
  virtual com::HRESULT MarkerSource1(std::string* Value) = 0;
  virtual com::HRESULT MarkerSource2(std::string* Value) = 0;
  // The units texts come back as the reply stands, without a connection test or a device-error
  // check.
  virtual com::HRESULT MarkerXUnits(std::string* ErrorMsg, std::string* Value) = 0;
  virtual com::HRESULT MarkerYUnits(std::string* ErrorMsg, std::string* Value) = 0;
};

// ITDR47310's three methods fill slots 7 to 9.
struct ITDR47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{13CD3DA5-098E-47C9-8DF5-91042B753BD8}");
  using base = com::IDispatch;

  // ResponseChannelStatus is answered as typed text: the first line of the TDR response reply,
  // with any failure reported as E_FAIL.
  virtual com::HRESULT ResponseChannelStatus(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg,
                                             std::string* Value) = 0;
  // LeftModuleInfo and RightModuleInfo ask the same stimulus query. It is formatted with 2 for the
  // left module and 4 for the right.
  virtual com::HRESULT LeftModuleInfo(std::string* ErrorMsg, std::string* Value) = 0;
  virtual com::HRESULT RightModuleInfo(std::string* ErrorMsg, std::string* Value) = 0;
};

// ITimebase47310's eight methods fill slots 7 to 14.
struct ITimebase47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{6EC91201-AF6B-11D4-951C-00C04F29D383}");
  using base = com::IDispatch;

  virtual com::HRESULT TimebaseUnits(std::string* ErrorMsg, std::string* Value) = 0;
  // Units picks the query. Units starting with "T", such as "TIME", read the time form; any other
  // Units, such as "BITS", read the bits form. TimebaseScale follows the same rule.
  virtual com::HRESULT TimebaseDelay(const std::string& Units, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TimebaseScale(const std::string& Units, std::string* ErrorMsg, double* Value) = 0;
  // The five TDR members read numbers by Module and Resp, and any failure among them is E_FAIL.
  virtual com::HRESULT TDRHorzRange(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TDRHorzPos(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TDRRiseTime(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TDRVertOffset(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT TDRVertRange(std::int32_t Module, std::int32_t Resp, std::string* ErrorMsg, double* Value) = 0;
};

// IChannel47310's four methods fill slots 7 to 10. Unlike IChannelCore47310, they take no channel
// number, because each of the four channel objects answers for its own channel.
struct IChannel47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{F38946F5-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Enabled(com::VariantBool* Value) = 0;
  virtual com::HRESULT put_Enabled(com::VariantBool Value) = 0;
  virtual com::HRESULT ChannelScale(std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT ChannelOffset(std::string* ErrorMsg, double* Value) = 0;
};

// The four channel objects. Item does not look at the connected model; Count says how many
// channels it has, and _NewEnum walks that many.
struct IChannels47310 : com::IDispatch {
  // IChannels47310's three methods fill slots 7 to 9.
  static constexpr com::Guid iid = com::Guid::literal("{F38946F6-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IDispatch;

  virtual com::HRESULT Item(std::int32_t index, com::Ptr<IChannel47310>* channel) = 0;
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;
  // The enumerator is handed out as a plain IUnknown.
  virtual com::HRESULT get__NewEnum(com::Ptr<com::IUnknown>* enumerator) = 0;
};

// IResponse47310's three methods fill slots 7 to 9.
struct IResponse47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{75CD56C7-BC97-4313-B6E0-F86BE8A79779}");
  using base = com::IDispatch;

  // No response object is offered: Item always fails.
  virtual com::HRESULT Item(std::int32_t index) = 0;
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;
  // Resp numbers the response whose enabled state is read.
  virtual com::HRESULT get_RespEnabled(std::int32_t Resp, com::VariantBool* enabled) = 0;
};

// IMeasure47310's seven methods fill slots 7 to 13. The six get_ members return objects made once
// with the Measure object, so repeated calls hand back the same object.
struct IMeasure47310 : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{F38946F7-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IDispatch;

  // ExtinctionRatio is a units measurement with nothing appended after the Units text.
  virtual com::HRESULT ExtinctionRatio(std::int32_t Channel, const std::string& Units, std::string* ErrorMsg,
                                       double* Value) = 0;
  virtual com::HRESULT get_Amplitude(com::Ptr<IAmplitude47310>* amplitude) = 0;
  virtual com::HRESULT get_Time(com::Ptr<ITime47310>* time) = 0;
  virtual com::HRESULT get_Histogram(com::Ptr<IHistogram47310>* histogram) = 0;
  virtual com::HRESULT get_MaskTest(com::Ptr<IMaskTest47310>* mask_test) = 0;
  virtual com::HRESULT get_Marker(com::Ptr<IMarker47310>* marker) = 0;
  virtual com::HRESULT get_TDR(com::Ptr<ITDR47310>* tdr) = 0;
};

// The channel operations of the core, through which the channel objects reach it. A
// failure is reported (with the core's context) and returned as a code; the channel object
// adds its own line.
struct IChannelCore47310 : com::IUnknown {
  // IChannelCore47310 derives only from IUnknown, so it has no dispatch slots, and its five
  // methods fill slots 3 to 7.
  static constexpr com::Guid iid = com::Guid::literal("{F38946F2-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IUnknown;

  // 4, 2, 1 or 0 by the connected model's channel range; no exchange.
  virtual com::HRESULT get_NumberOfChannels(std::int32_t* count) = 0;
  // Passing 1 to put_Enabled, rather than -1, does not switch the channel on.
  virtual com::HRESULT get_ChannelEnable(std::int32_t channel, com::VariantBool* enabled) = 0;
  // Only VARIANT_TRUE (-1) switches the channel on.
  virtual com::HRESULT put_Enabled(std::int32_t channel, com::VariantBool enabled) = 0;
  // ChannelScale and ChannelOffset are numeric channel queries, each read by its own command id.
  virtual com::HRESULT ChannelScale(std::int32_t channel, std::string* ErrorMsg, double* Value) = 0;
  virtual com::HRESULT ChannelOffset(std::int32_t channel, std::string* ErrorMsg, double* Value) = 0;
};

}  // namespace server
