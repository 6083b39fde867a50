// Late binding of IQorOrmelinZDXServer and IUtilities47310: each member by name and DISPID,
// its parameters named as the interfaces declare them.
//
// The members of the base interfaces carry DISPIDs of this server, fixed once and never
// reused (a script or a stored file may hold them):
//
//   IQorOrmelinZDXServer            IUtilities47310
//    1 Close                         1 ComponentManufacturer   16 PanelLock
//    2 Connect                       2 ComponentDescription    17 Preset
//    3 ConnectionName                3 ComponentVersion        18 QueryInstrumentError
//    4 ConnectedModel                4 ComponentProgID         19 RangeChecking
//    5 ConnectedStatus               5 InstanceName            20 ReadStateData
//    6 ReadValue                     6 ClearDevice             21 RecallState
//    7 WriteValue                    7 ClearStatus             22 Reset
//    8 ReadBytes                     8 DetectDeviceErrors      23 SaveState
//    9 WriteBytes                    9 InstrumentFirmwareVersion 24 SelfTest
//   10 GetScreenImage               10 InstrumentManufacturer  25 SupportedModels
//   11 SaveScreenImage              11 InstrumentModel         26 Timeout
//                                   12 InstrumentOptions       27 VerifyDevice
//                                   13 InstrumentSerialNumber  28 VerifyOption
//                                   14 IO                      29 WriteStateData
//                                   15 IOProgID
//
// The own members keep the identifiers of the server's type library (0x12c on);
// GetWaveformArrays, which the library does not have, follows them (0x13b).
// Optional arguments: ReadValue's Format (empty: the component's default), the identity
// fields of Connect and VerifyDevice, every ErrorMsg, SelfTest's Message, and the display
// window of the waveform reads.
#pragma once

#include "com/dispatch.h"
#include "server/dispatch47310.h"
#include "server/serverinterfaces47310.h"

namespace server {

namespace dispid {
// The base members take DISPIDs 1 to 11 in slot order, one per slot since none of them has a put:
// the DISPID is the slot minus 6, so Close in slot 7 gets 1 and SaveScreenImage in slot 17 gets
// 11.
inline constexpr com::DispId Close = 1;
inline constexpr com::DispId Connect = 2;
// ConnectionName, ConnectedModel and ConnectedStatus are entered in the table with a getter only,
// so by name they can be read and not assigned.
inline constexpr com::DispId ConnectionName = 3;
inline constexpr com::DispId ConnectedModel = 4;
inline constexpr com::DispId ConnectedStatus = 5;
// ReadValue's Value is the [out,retval], so the named parameter list holds only Format, and
// optional_from(0) makes that first named parameter the optional one.
inline constexpr com::DispId ReadValue = 6;
inline constexpr com::DispId WriteValue = 7;
inline constexpr com::DispId ReadBytes = 8;
// WriteBytes names Count before Data, in the interface's argument order; the names in com::params
// are the ones a caller uses for named arguments.
inline constexpr com::DispId WriteBytes = 9;
// GetScreenImage returns its picture as the retval, so only Format is named; SaveScreenImage has
// no out value and names both FileName and Format.
inline constexpr com::DispId GetScreenImage = 10;
inline constexpr com::DispId SaveScreenImage = 11;
// The own members start at 0x12c (300) and follow the type library rather than the slot order:
// Timebase in slot 21 is 0x12e and Utilities in slot 20 is 0x12f.
inline constexpr com::DispId Channels = 0x12c;
inline constexpr com::DispId Measure = 0x12d;
inline constexpr com::DispId Timebase = 0x12e;
inline constexpr com::DispId Utilities = 0x12f;
// Response is 0x13a, that is 314.
inline constexpr com::DispId Response = 0x13a;
// GetWaveformArrays takes 0x13b (315), the value right after Response, so it shares an id with
// none of the members above.
inline constexpr com::DispId GetWaveformArrays = 0x13b;
}  // namespace dispid

// Each entry binds one interface member to its name and DISPID; Channels to Response have a getter
// only, so the tree's children can be fetched by name but not replaced. The three waveform reads
// use method_without_retval because all their out values are [out] arguments: with
// optional_from(1) GetAllWaveformData needs Data and may leave out DisplayStart and DisplayWidth,
// and with optional_from(4) GetWaveformData and GetWaveformArrays need Channel, IsResponse, Time
// and Data, leaving the two display arguments at positions 4 and 5 optional.
inline constexpr auto kQorOrmelinZDXServerTable = com::dispatch_table<IQorOrmelinZDXServer>(
    com::method<&IQorOrmelinZDXServer::Close>("Close", dispid::Close),
    com::method<&IQorOrmelinZDXServer::Connect>("Connect", dispid::Connect, com::params("ConnectionName, IOProgID")),
    com::property<&IQorOrmelinZDXServer::get_ConnectionName>("ConnectionName", dispid::ConnectionName),
    com::property<&IQorOrmelinZDXServer::get_ConnectedModel>("ConnectedModel", dispid::ConnectedModel),
    com::property<&IQorOrmelinZDXServer::get_ConnectedStatus>("ConnectedStatus", dispid::ConnectedStatus),
    com::method<&IQorOrmelinZDXServer::ReadValue>("ReadValue", dispid::ReadValue, com::optional_from(0),
                                                  com::params("Format")),
    com::method<&IQorOrmelinZDXServer::WriteValue>("WriteValue", dispid::WriteValue, com::params("Value")),
    com::method<&IQorOrmelinZDXServer::ReadBytes>("ReadBytes", dispid::ReadBytes, com::params("Count")),
    com::method<&IQorOrmelinZDXServer::WriteBytes>("WriteBytes", dispid::WriteBytes, com::params("Count, Data")),
    com::method<&IQorOrmelinZDXServer::GetScreenImage>("GetScreenImage", dispid::GetScreenImage, com::params("Format")),
    com::method<&IQorOrmelinZDXServer::SaveScreenImage>("SaveScreenImage", dispid::SaveScreenImage,
                                                        com::params("FileName, Format")),
    com::property<&IQorOrmelinZDXServer::get_Channels>("Channels", dispid::Channels),
    com::property<&IQorOrmelinZDXServer::get_Measure>("Measure", dispid::Measure),
    com::property<&IQorOrmelinZDXServer::get_Utilities>("Utilities", dispid::Utilities),
    com::property<&IQorOrmelinZDXServer::get_Timebase>("Timebase", dispid::Timebase),
    com::property<&IQorOrmelinZDXServer::get_Response>("Response", dispid::Response),
    com::method<&IQorOrmelinZDXServer::AutoScale>("AutoScale", dispid::AutoScale),
    com::method<&IQorOrmelinZDXServer::Digitize>("Digitize", dispid::Digitize),
    com::method_without_retval<&IQorOrmelinZDXServer::GetAllWaveformData>(
        "GetAllWaveformData", dispid::GetAllWaveformData, com::optional_from(1),
        com::params("Data, DisplayStart, DisplayWidth")),
    com::method_without_retval<&IQorOrmelinZDXServer::GetWaveformData>(
        "GetWaveformData", dispid::GetWaveformData, com::optional_from(4),
        com::params("Channel, IsResponse, Time, Data, DisplayStart, DisplayWidth")),
    com::method_without_retval<&IQorOrmelinZDXServer::GetWaveformArrays>(
        "GetWaveformArrays", dispid::GetWaveformArrays, com::optional_from(4),
        com::params("Channel, IsResponse, Time, Data, DisplayStart, DisplayWidth")),
    com::method<&IQorOrmelinZDXServer::GetAcquisitionPoints>("GetAcquisitionPoints", dispid::GetAcquisitionPoints),
    com::method<&IQorOrmelinZDXServer::Run>("Run", dispid::Run),
    com::method<&IQorOrmelinZDXServer::SingleTrigger>("SingleTrigger", dispid::SingleTrigger),
    com::method<&IQorOrmelinZDXServer::StopTrigger>("StopTrigger", dispid::StopTrigger),
    com::method<&IQorOrmelinZDXServer::GetInstrumentMode>("GetInstrumentMode", dispid::GetInstrumentMode));

namespace dispid::utilities {
// The component identity takes 1 to 5; InstanceName's get and put share DISPID 5, as every
// property pair here does, which is why 29 DISPIDs cover the 39 slots 7 to 45: ten properties have
// a put.
inline constexpr com::DispId ComponentManufacturer = 1;
inline constexpr com::DispId ComponentDescription = 2;
inline constexpr com::DispId ComponentVersion = 3;
inline constexpr com::DispId ComponentProgID = 4;
inline constexpr com::DispId InstanceName = 5;
// From ClearDevice on, DISPIDs follow the slot order of IQorInstrumentUtilities, one per method or
// property, up to WriteStateData at 29.
inline constexpr com::DispId ClearDevice = 6;
inline constexpr com::DispId ClearStatus = 7;
inline constexpr com::DispId DetectDeviceErrors = 8;
inline constexpr com::DispId InstrumentFirmwareVersion = 9;
inline constexpr com::DispId InstrumentManufacturer = 10;
inline constexpr com::DispId InstrumentModel = 11;
// InstrumentOptions is entered with a getter only, while firmware version, manufacturer, model and
// serial number also take a put.
inline constexpr com::DispId InstrumentOptions = 12;
inline constexpr com::DispId InstrumentSerialNumber = 13;
// DISPID 14 serves both IO entries of the table, and both puts call put_IO.
inline constexpr com::DispId IO = 14;
inline constexpr com::DispId IOProgID = 15;
inline constexpr com::DispId PanelLock = 16;
inline constexpr com::DispId Preset = 17;
// QueryInstrumentError's text is the retval, so Number is its only named parameter, and
// optional_from(0) lets a caller leave it out.
inline constexpr com::DispId QueryInstrumentError = 18;
inline constexpr com::DispId RangeChecking = 19;
inline constexpr com::DispId ReadStateData = 20;
inline constexpr com::DispId RecallState = 21;
inline constexpr com::DispId Reset = 22;
inline constexpr com::DispId SaveState = 23;
// SelfTest likewise names only Message and makes it optional from 0; the test's number is the
// retval.
inline constexpr com::DispId SelfTest = 24;
inline constexpr com::DispId SupportedModels = 25;
inline constexpr com::DispId Timeout = 26;
// VerifyDevice names Model, FirmwareVersion and SerialNumber in that order; whether they match
// comes back as the retval.
inline constexpr com::DispId VerifyDevice = 27;
inline constexpr com::DispId VerifyOption = 28;
// WriteStateData ends the common utilities at 29; the members IUtilities47310 adds (module
// queries, waveform units, setSource) take their DISPIDs from the outer dispid namespace instead
// of this one.
inline constexpr com::DispId WriteStateData = 29;
}  // namespace dispid::utilities

// One member a line.
// clang-format off
inline constexpr auto kUtilities47310Table = [] {
  namespace u = dispid::utilities;
  using I = IUtilities47310;
  return com::dispatch_table<I>(
      com::method<&I::ComponentManufacturer>("ComponentManufacturer", u::ComponentManufacturer),
      com::method<&I::ComponentDescription>("ComponentDescription", u::ComponentDescription),
      com::method<&I::ComponentVersion>("ComponentVersion", u::ComponentVersion),
      com::method<&I::ComponentProgID>("ComponentProgID", u::ComponentProgID),
      com::property<&I::get_InstanceName, &I::put_InstanceName>("InstanceName", u::InstanceName),
      com::method<&I::ClearDevice>("ClearDevice", u::ClearDevice),
      com::method<&I::ClearStatus>("ClearStatus", u::ClearStatus),
      com::property<&I::get_DetectDeviceErrors, &I::put_DetectDeviceErrors>("DetectDeviceErrors",
                                                                            u::DetectDeviceErrors),
      com::property<&I::get_InstrumentFirmwareVersion, &I::put_InstrumentFirmwareVersion>(
          "InstrumentFirmwareVersion", u::InstrumentFirmwareVersion),
      com::property<&I::get_InstrumentManufacturer, &I::put_InstrumentManufacturer>("InstrumentManufacturer",
                                                                                    u::InstrumentManufacturer),
      com::property<&I::get_InstrumentModel, &I::put_InstrumentModel>("InstrumentModel", u::InstrumentModel),
      com::property<&I::get_InstrumentOptions>("InstrumentOptions", u::InstrumentOptions),
      com::property<&I::get_InstrumentSerialNumber, &I::put_InstrumentSerialNumber>("InstrumentSerialNumber",
                                                                                    u::InstrumentSerialNumber),
      // The I/O component is an object: a client may assign it by value or by reference.
      com::property<&I::get_IO, &I::put_IO>("IO", u::IO),
      com::property_putref<&I::put_IO>("IO", u::IO),
      com::property<&I::get_IOProgID>("IOProgID", u::IOProgID),
      com::property<&I::get_PanelLock, &I::put_PanelLock>("PanelLock", u::PanelLock),
      com::method<&I::Preset>("Preset", u::Preset),
      com::method<&I::QueryInstrumentError>("QueryInstrumentError", u::QueryInstrumentError, com::optional_from(0), com::params("Number")),
      com::property<&I::get_RangeChecking, &I::put_RangeChecking>("RangeChecking", u::RangeChecking),
      com::method<&I::ReadStateData>("ReadStateData", u::ReadStateData),
      com::method<&I::RecallState>("RecallState", u::RecallState, com::params("StateNumber")),
      com::method<&I::Reset>("Reset", u::Reset),
      com::method<&I::SaveState>("SaveState", u::SaveState, com::params("StateNumber")),
      com::method<&I::SelfTest>("SelfTest", u::SelfTest, com::optional_from(0), com::params("Message")),
      com::method<&I::SupportedModels>("SupportedModels", u::SupportedModels),
      com::property<&I::get_Timeout, &I::put_Timeout>("Timeout", u::Timeout),
      com::method<&I::VerifyDevice>("VerifyDevice", u::VerifyDevice, com::params("Model, FirmwareVersion, SerialNumber")),
      com::method<&I::VerifyOption>("VerifyOption", u::VerifyOption, com::params("Option")),
      com::method<&I::WriteStateData>("WriteStateData", u::WriteStateData, com::params("Block")),
      com::method<&I::LeftModuleModel>("LeftModuleModel", dispid::LeftModuleModel, com::optional_from(0), com::params("ErrorMsg")),
      com::method<&I::RightModuleModel>("RightModuleModel", dispid::RightModuleModel, com::optional_from(0), com::params("ErrorMsg")),
      com::method<&I::LeftModuleSerialNumber>("LeftModuleSerialNumber", dispid::LeftModuleSerialNumber,
                                              com::optional_from(0), com::params("ErrorMsg")),
      com::method<&I::RightModuleSerialNumber>("RightModuleSerialNumber", dispid::RightModuleSerialNumber,
                                               com::optional_from(0), com::params("ErrorMsg")),
      com::method<&I::WaveformXUnits>("WaveformXUnits", dispid::WaveformXUnits),
      com::method<&I::WaveformYUnits>("WaveformYUnits", dispid::WaveformYUnits),
      com::method<&I::setSource>("setSource", dispid::setSource, com::params("Value")));
}();
// clang-format on

}  // namespace server
