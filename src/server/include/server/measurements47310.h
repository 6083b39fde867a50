// The measurements of the core: the channel measurement (source selected, result code
// read), the plain measurement (one query, first value) and the units measurement (the
// caller's Units text in the query), rise and fall time by instrument mode, and the
// instrument mode itself. Each automation method is one row of the tables below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "server/commands47310.h"
#include "server/coreparts47310.h"

namespace server {

class InstrumentQueries47310;

enum class Form { channel, plain, units };
// What a units measurement puts after the Units text.
enum class UnitsSuffix { none, channel, ac_channel, dc_channel };

struct Reading {
  std::string_view context;  // the name failures are reported under
  cmd::Id id;
  Form form;
  UnitsSuffix suffix = UnitsSuffix::none;
};

// Rise and fall time: a channel measurement in oscilloscope mode, a plain one in eye mode,
// the response's own query in TDR mode.
struct EdgeReading {
  std::string_view context;
  cmd::Id channel_id;  // also the text the TDR response keyword is appended to
  cmd::Id eye_id;
};

namespace reading {
// IAmplitude47310 (AvgPower reports under the name it has always had).
inline constexpr Reading AvgPower{"CCore47310::MaxVoltage", cmd::AvgPower, Form::units, UnitsSuffix::channel};
inline constexpr Reading VAmptd{"CCore47310::VAmptd", cmd::VAmptd, Form::channel};
inline constexpr Reading VPP{"CCore47310::VPP", cmd::VPP, Form::channel};
inline constexpr Reading Overshoot{"CCore47310::OverShoot", cmd::Overshoot, Form::channel};
inline constexpr Reading ACVrms{"CCore47310::ACVrms", cmd::ACVrms, Form::units, UnitsSuffix::ac_channel};
inline constexpr Reading DCVrms{"CCore47310::DCVrms", cmd::DCVrms, Form::units, UnitsSuffix::dc_channel};
inline constexpr Reading VTop{"CCore47310::VTop", cmd::VTop, Form::channel};
inline constexpr Reading VBase{"CCore47310::VBase", cmd::VBase, Form::channel};
inline constexpr Reading VMax{"CCore47310::VMax", cmd::VMax, Form::channel};
inline constexpr Reading VMin{"CCore47310::VMin", cmd::VMin, Form::channel};
inline constexpr Reading EyeHeight{"CCore47310::EyeHeight", cmd::EyeHeight, Form::plain};
inline constexpr Reading CrossingPercent{"CCore47310::CrossingPercent", cmd::CrossingPercent, Form::plain};
inline constexpr Reading SignalToNoise{"CCore47310::SignalToNoise", cmd::SignalToNoise, Form::plain};
inline constexpr Reading ZeroLevel{"CCore47310::ZeroLevel", cmd::ZeroLevel, Form::plain};
inline constexpr Reading OneLevel{"CCore47310::OneLevel", cmd::OneLevel, Form::plain};
inline constexpr Reading EyeAmplitude{"CCore47310::EyeAmplitude", cmd::EyeAmplitude, Form::plain};
// ITime47310
inline constexpr EdgeReading FallTime{"CCore47310::FallTime", cmd::FallTime, cmd::EyeFallTime};
inline constexpr EdgeReading RiseTime{"CCore47310::RiseTime", cmd::RiseTime, cmd::EyeRiseTime};
inline constexpr Reading JitterPP{"CCore47310::JitterPP", cmd::JitterPP, Form::channel};
inline constexpr Reading JitterRMS{"CCore47310::JitterRMS", cmd::JitterRMS, Form::channel};
inline constexpr Reading EyeWidth{"CCore47310::EyeWidth", cmd::EyeWidth, Form::units};
inline constexpr Reading BitRate{"CCore47310::BitRate", cmd::BitRate, Form::plain};
inline constexpr Reading DutyCycleDistortionTime{"CCore47310::DutyCycleDistortionTime", cmd::DutyCycleDistortionTime,
                                                 Form::plain};
inline constexpr Reading DutyCycleDistortionPerc{"CCore47310::DutyCycleDistortionPerc", cmd::DutyCycleDistortionPerc,
                                                 Form::plain};
inline constexpr Reading Period{"CCore47310::Period", cmd::Period, Form::channel};
inline constexpr Reading Frequency{"CCore47310::Frequency", cmd::Frequency, Form::channel};
inline constexpr Reading PlusPulseWidth{"CCore47310::PlusPulseWidth", cmd::PlusPulseWidth, Form::channel};
inline constexpr Reading MinusPulseWidth{"CCore47310::MinusPulseWidth", cmd::MinusPulseWidth, Form::channel};
inline constexpr Reading DutyCycle{"CCore47310::DutyCycle", cmd::DutyCycle, Form::channel};
// IMeasure47310
inline constexpr Reading ExtinctionRatio{"CCore47310::ExtinctionRatio", cmd::ExtinctionRatio, Form::units};
// IHistogram47310
inline constexpr Reading Mean{"CCore47310::Mean", cmd::HistogramMean, Form::plain};
inline constexpr Reading Median{"CCore47310::Median", cmd::HistogramMedian, Form::plain};
inline constexpr Reading Hits{"CCore47310::Hits", cmd::HistogramHits, Form::plain};
inline constexpr Reading StandardDev{"CCore47310::StandardDev", cmd::HistogramStandardDev, Form::plain};
inline constexpr Reading OneSD{"CCore47310::OneSD", cmd::HistogramOneSD, Form::plain};
inline constexpr Reading TwoSD{"CCore47310::TwoSD", cmd::HistogramTwoSD, Form::plain};
inline constexpr Reading ThreeSD{"CCore47310::ThreeSD", cmd::HistogramThreeSD, Form::plain};
inline constexpr Reading Peak{"CCore47310::Peak", cmd::HistogramPeak, Form::plain};
inline constexpr Reading PP{"CCore47310::PP", cmd::HistogramPP, Form::plain};
// IMaskTest47310
inline constexpr Reading WaveformCount{"CCore47310::WaveformCount", cmd::MaskWaveformCount, Form::plain};
inline constexpr Reading FailedSamples{"CCore47310::FailedSamples", cmd::MaskFailedSamples, Form::plain};
// IMarker47310
inline constexpr Reading X1{"CCore47310::X1", cmd::MarkerX1, Form::plain};
inline constexpr Reading Y1{"CCore47310::Y1", cmd::MarkerY1, Form::plain};
inline constexpr Reading X2{"CCore47310::X2", cmd::MarkerX2, Form::plain};
inline constexpr Reading Y2{"CCore47310::Y2", cmd::MarkerY2, Form::plain};
inline constexpr Reading DeltaX{"CCore47310::DeltaX", cmd::MarkerDeltaX, Form::plain};
inline constexpr Reading DeltaY{"CCore47310::DeltaY", cmd::MarkerDeltaY, Form::plain};
}  // namespace reading

// Instrument modes as the office side chooses its dialogs by them.
enum class InstrumentMode : std::int32_t { oscilloscope = 0, eye = 1, tdr = 2 };

class Measurements47310 {
 public:
  Measurements47310(CoreParts47310& parts, InstrumentQueries47310& queries) : parts_(parts), queries_(queries) {}

  // Automation bodies (run inside the core's entry): a raised failure becomes E_FAIL with
  // the entry's context; the channel-off and units-query codes are returned as they are.
  com::HRESULT Run(const Reading& row, ResultVar& hr, std::int32_t channel, std::string* error_msg, double* value);
  com::HRESULT Run(const Reading& row, ResultVar& hr, std::string* error_msg, double* value);
  com::HRESULT Run(const Reading& row, ResultVar& hr, std::int32_t channel, const std::string& units,
                   std::string* error_msg, double* value);
  com::HRESULT Run(const Reading& row, ResultVar& hr, const std::string& units, std::string* error_msg, double* value);
  com::HRESULT Run(const EdgeReading& row, ResultVar& hr, std::int32_t channel, std::int32_t is_response,
                   std::string* error_msg, double* value);

  // The channel measurement: E_UNEXPECTED (reported) when the channel is off; other
  // failures raise, with "CCore47310::MakeMeasurement" above their cause.
  com::HRESULT MakeMeasurement(std::int32_t channel, std::int32_t id, std::string* error_msg, double* value);
  // The plain measurement; raises as above.
  void MakeMeasurement(std::int32_t id, double* value);
  // The instrument mode, an entry of its own ("CCore47310::GetInstrumentMode"): *mode is left
  // as it was when the reply names no mode; *reply (if given) receives the reply's first token.
  com::HRESULT ReadMode(std::int32_t* mode, std::string* reply);

 private:
  com::HRESULT Units(const Reading& row, std::int32_t channel, const std::string& units, double* value);
  void ReadValueAndCode(std::int32_t* code, double* value, ResultVar& hr);

  CoreParts47310& parts_;
  InstrumentQueries47310& queries_;
};

}  // namespace server
