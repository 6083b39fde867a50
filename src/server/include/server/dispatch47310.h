// Late binding of the measurement interfaces: each member by name and DISPID, its
// parameters named as the interfaces declare them (so scripts may pass them by name).
// ErrorMsg may always be left out.
#pragma once

#include "com/collection.h"
#include "com/dispatch.h"
#include "server/interfaces47310.h"

namespace server {

// Each entry binds one member to the name and DISPID that late-bound callers use. Here the DISPIDs
// run from 1 to 16, each used once, and follow the interface rather than the order of the list.
// optional_from(n) marks the parameters from position n onward, counted from 0, as optional. In
// every entry of this table that position is ErrorMsg's place in params, so AvgPower requires
// Channel and Units while VAmptd requires only Channel.
inline constexpr auto kAmplitude47310Table = com::dispatch_table<IAmplitude47310>(
    com::method<&IAmplitude47310::AvgPower>("AvgPower", 4, com::optional_from(2),
                                            com::params("Channel, Units, ErrorMsg")),
    com::method<&IAmplitude47310::VAmptd>("VAmptd", 2, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::VPP>("VPP", 3, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::Overshoot>("Overshoot", 1, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::ACVrms>("ACVrms", 10, com::optional_from(2), com::params("Channel, Units, ErrorMsg")),
    com::method<&IAmplitude47310::DCVrms>("DCVrms", 11, com::optional_from(2), com::params("Channel, Units, ErrorMsg")),
    com::method<&IAmplitude47310::VTop>("VTop", 12, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::VBase>("VBase", 13, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::VMax>("VMax", 14, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::VMin>("VMin", 15, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::EyeHeight>("EyeHeight", 6, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::CrossingPercent>("CrossingPercent", 5, com::optional_from(1),
                                                   com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::SignalToNoise>("SignalToNoise", 7, com::optional_from(1),
                                                 com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::ZeroLevel>("ZeroLevel", 8, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::OneLevel>("OneLevel", 9, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&IAmplitude47310::EyeAmplitude>("EyeAmplitude", 16, com::optional_from(1),
                                                com::params("Channel, ErrorMsg")));

// The DISPIDs are 1 to 14 except 4. RiseTime and FallTime require both Channel and IsResponse.
// EyeWidth takes Units where the others take a channel. The two duty-cycle-distortion members list
// only ErrorMsg, and optional_from(0) makes that optional too, so they can be called with no
// arguments at all.
inline constexpr auto kTime47310Table = com::dispatch_table<ITime47310>(
    com::method<&ITime47310::FallTime>("FallTime", 3, com::optional_from(2),
                                       com::params("Channel, IsResponse, ErrorMsg")),
    com::method<&ITime47310::RiseTime>("RiseTime", 2, com::optional_from(2),
                                       com::params("Channel, IsResponse, ErrorMsg")),
    com::method<&ITime47310::JitterPP>("JitterPP", 7, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::JitterRMS>("JitterRMS", 8, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::EyeWidth>("EyeWidth", 5, com::optional_from(1), com::params("Units, ErrorMsg")),
    com::method<&ITime47310::BitRate>("BitRate", 9, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::DutyCycleDistortionTime>("DutyCycleDistortionTime", 13, com::optional_from(0),
                                                      com::params("ErrorMsg")),
    com::method<&ITime47310::DutyCycleDistortionPerc>("DutyCycleDistortionPerc", 14, com::optional_from(0),
                                                      com::params("ErrorMsg")),
    com::method<&ITime47310::Period>("Period", 1, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::Frequency>("Frequency", 10, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::PlusPulseWidth>("PlusPulseWidth", 11, com::optional_from(1),
                                             com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::MinusPulseWidth>("MinusPulseWidth", 12, com::optional_from(1),
                                              com::params("Channel, ErrorMsg")),
    com::method<&ITime47310::DutyCycle>("DutyCycle", 6, com::optional_from(1), com::params("Channel, ErrorMsg")));

// Every reading from HistogramOn to PP (DISPIDs 10 and 1 to 9) has only the optional ErrorMsg.
// Axis and WindowSource (11 and 12) list neither optional_from nor params. As CHistogram47310
// shows, their only parameter is the string value they return.
inline constexpr auto kHistogram47310Table = com::dispatch_table<IHistogram47310>(
    com::method<&IHistogram47310::HistogramOn>("HistogramOn", 10, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::Mean>("Mean", 1, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::Median>("Median", 2, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::Hits>("Hits", 3, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::StandardDev>("StandardDev", 4, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::OneSD>("OneSD", 5, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::TwoSD>("TwoSD", 6, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::ThreeSD>("ThreeSD", 7, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::Peak>("Peak", 8, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::PP>("PP", 9, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IHistogram47310::Axis>("Axis", 11), com::method<&IHistogram47310::WindowSource>("WindowSource", 12));

// The DISPIDs are 1 to 4, with MaskTestOn at 4 although it is listed first. Each member takes only
// the optional ErrorMsg.
inline constexpr auto kMaskTest47310Table = com::dispatch_table<IMaskTest47310>(
    com::method<&IMaskTest47310::MaskTestOn>("MaskTestOn", 4, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMaskTest47310::WaveformCount>("WaveformCount", 1, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMaskTest47310::FailedSamples>("FailedSamples", 2, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMaskTest47310::MaskTestTitle>("MaskTestTitle", 3, com::optional_from(0), com::params("ErrorMsg")));

// X1 through DeltaY are DISPIDs 1 to 6, and the two unit members are 9 and 10. MarkerSource1 and
// MarkerSource2 (7 and 8) are bound without optional_from or params, like Axis in the histogram
// table.
inline constexpr auto kMarker47310Table = com::dispatch_table<IMarker47310>(
    com::method<&IMarker47310::X1>("X1", 1, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::Y1>("Y1", 2, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::X2>("X2", 3, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::Y2>("Y2", 4, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::DeltaX>("DeltaX", 5, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::DeltaY>("DeltaY", 6, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::MarkerSource1>("MarkerSource1", 7),
    com::method<&IMarker47310::MarkerSource2>("MarkerSource2", 8),
    com::method<&IMarker47310::MarkerXUnits>("MarkerXUnits", 9, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IMarker47310::MarkerYUnits>("MarkerYUnits", 10, com::optional_from(0), com::params("ErrorMsg")));

// ResponseChannelStatus requires Module and Resp, with the optional ErrorMsg third. The two
// module-info members take ErrorMsg only.
inline constexpr auto kTDR47310Table = com::dispatch_table<ITDR47310>(
    com::method<&ITDR47310::ResponseChannelStatus>("ResponseChannelStatus", 1, com::optional_from(2),
                                                   com::params("Module, Resp, ErrorMsg")),
    com::method<&ITDR47310::LeftModuleInfo>("LeftModuleInfo", 2, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&ITDR47310::RightModuleInfo>("RightModuleInfo", 3, com::optional_from(0), com::params("ErrorMsg")));

// TimebaseScale is DISPID 1 and TimebaseDelay 2, and both require Units. The five TDR members (4
// to 8) all require Module and Resp, the same pair that ResponseChannelStatus takes in the TDR
// table.
inline constexpr auto kTimebase47310Table = com::dispatch_table<ITimebase47310>(
    com::method<&ITimebase47310::TimebaseUnits>("TimebaseUnits", 3, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&ITimebase47310::TimebaseDelay>("TimebaseDelay", 2, com::optional_from(1),
                                                com::params("Units, ErrorMsg")),
    com::method<&ITimebase47310::TimebaseScale>("TimebaseScale", 1, com::optional_from(1),
                                                com::params("Units, ErrorMsg")),
    com::method<&ITimebase47310::TDRHorzRange>("TDRHorzRange", 4, com::optional_from(2),
                                               com::params("Module, Resp, ErrorMsg")),
    com::method<&ITimebase47310::TDRHorzPos>("TDRHorzPos", 5, com::optional_from(2),
                                             com::params("Module, Resp, ErrorMsg")),
    com::method<&ITimebase47310::TDRRiseTime>("TDRRiseTime", 6, com::optional_from(2),
                                              com::params("Module, Resp, ErrorMsg")),
    com::method<&ITimebase47310::TDRVertOffset>("TDRVertOffset", 7, com::optional_from(2),
                                                com::params("Module, Resp, ErrorMsg")),
    com::method<&ITimebase47310::TDRVertRange>("TDRVertRange", 8, com::optional_from(2),
                                               com::params("Module, Resp, ErrorMsg")));

// Enabled is bound with com::property, which puts a getter and a setter under one name and DISPID
// 1, so a script can both read and assign it. ChannelScale and ChannelOffset are methods with only
// the optional ErrorMsg.
inline constexpr auto kChannel47310Table = com::dispatch_table<IChannel47310>(
    com::property<&IChannel47310::get_Enabled, &IChannel47310::put_Enabled>("Enabled", 1),
    com::method<&IChannel47310::ChannelScale>("ChannelScale", 2, com::optional_from(0), com::params("ErrorMsg")),
    com::method<&IChannel47310::ChannelOffset>("ChannelOffset", 3, com::optional_from(0), com::params("ErrorMsg")));

// This is a collection in the usual automation form. Item under DISPID_VALUE is the default
// member, so a script may apply an index to the collection itself instead of naming Item. _NewEnum
// under DISPID_NEWENUM is the member that for-each enumeration asks for. Count is bound with a
// getter only.
inline constexpr auto kChannels47310Table = com::dispatch_table<IChannels47310>(
    com::method<&IChannels47310::Item>("Item", com::DISPID_VALUE, com::params("index")),
    com::property<&IChannels47310::get_Count>("Count", 1),
    com::property<&IChannels47310::get__NewEnum>("_NewEnum", com::DISPID_NEWENUM));

// Item gets DISPID 0, which is the value of DISPID_VALUE in COM, so it is the default member here
// as well. Unlike the channels table, this table has no _NewEnum entry. RespEnabled is a read
// property that takes a Resp argument and is bound with only its getter.
inline constexpr auto kResponse47310Table = com::dispatch_table<IResponse47310>(
    com::method<&IResponse47310::Item>("Item", 0, com::params("index")),
    com::property<&IResponse47310::get_Count>("Count", 1),
    com::property<&IResponse47310::get_RespEnabled>("RespEnabled", 2, com::params("Resp")));

// ExtinctionRatio is the only method here, and it requires Channel and Units. The other entries
// are getter-only properties named after the sub-objects bound by the tables above. Their DISPIDs
// do not follow the list: Time is 2 and Amplitude is 3.
inline constexpr auto kMeasure47310Table = com::dispatch_table<IMeasure47310>(
    com::method<&IMeasure47310::ExtinctionRatio>("ExtinctionRatio", 1, com::optional_from(2),
                                                 com::params("Channel, Units, ErrorMsg")),
    com::property<&IMeasure47310::get_Amplitude>("Amplitude", 3), com::property<&IMeasure47310::get_Time>("Time", 2),
    com::property<&IMeasure47310::get_Histogram>("Histogram", 4),
    com::property<&IMeasure47310::get_MaskTest>("MaskTest", 5), com::property<&IMeasure47310::get_Marker>("Marker", 6),
    com::property<&IMeasure47310::get_TDR>("TDR", 7));

// The members of IQorOrmelinZDXServer and IUtilities47310 that the core carries, by DISPID;
// those interfaces, with the members of their base interfaces, come with the top-level
// object and the utilities object, whose tables bind these.
namespace dispid {
// A DISPID identifies a member only within its own interface, and the values in this namespace
// repeat: 0x130, 0x131 and 0x132 each occur twice. Each constant must therefore be used only with
// the interface it names a member of. GetAllWaveformData is 0x132, which is 306.
inline constexpr com::DispId GetAllWaveformData = 0x132;
inline constexpr com::DispId GetWaveformData = 0x133;
inline constexpr com::DispId GetAcquisitionPoints = 0x137;
inline constexpr com::DispId GetInstrumentMode = 0x139;
// The module model and serial-number members occupy 0x12c to 0x12f (300 to 303), left module
// before right in each pair.
inline constexpr com::DispId LeftModuleModel = 0x12c;
inline constexpr com::DispId RightModuleModel = 0x12d;
inline constexpr com::DispId LeftModuleSerialNumber = 0x12e;
inline constexpr com::DispId RightModuleSerialNumber = 0x12f;
inline constexpr com::DispId WaveformXUnits = 0x130;
inline constexpr com::DispId WaveformYUnits = 0x131;
inline constexpr com::DispId setSource = 0x132;
// IQorOrmelinZDXServer's front-panel actions.
inline constexpr com::DispId AutoScale = 0x130;
// The front-panel actions are Digitize at 0x131 and Run, SingleTrigger and StopTrigger at 0x134 to
// 0x136. Those last three sit between GetWaveformData (0x133) and GetAcquisitionPoints (0x137) in
// numeric order.
inline constexpr com::DispId Digitize = 0x131;
inline constexpr com::DispId Run = 0x134;
inline constexpr com::DispId SingleTrigger = 0x135;
inline constexpr com::DispId StopTrigger = 0x136;
}  // namespace dispid

}  // namespace server
