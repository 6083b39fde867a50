// The server's two outer automation interfaces, in slot order (slots 0 to 6 are IUnknown
// and IDispatch): IQorOrmelinZDXServer, which the top-level object offers and the core
// implements, and IUtilities47310 with its two base interfaces. The dispatch tables, with
// every member's DISPID, are in server/serverdispatch47310.h.
//
// Parameters follow the core and the I/O contract: texts are UTF-8, an optional text is
// std::optional (absent when left out), ErrorMsg is the optional text out-parameter of the
// module queries, and the last pointer is the [out,retval] value unless a member says
// "no retval".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/picture.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "server/interfaces47310.h"

namespace server {

struct IUtilities47310;

// clang-format off

struct IQorOrmelinZDXServer : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{F38946F4-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IDispatch;

  // --- the instrument-server members every server of the maker offers (slots 7 to 17) ---
  virtual com::HRESULT Close() = 0;                                                            // 7
  // Creates the I/O component (by ProgID, or by the connection name's prefix) and connects.
  virtual com::HRESULT Connect(const std::optional<std::string>& ConnectionName,
                               const std::optional<std::string>& IOProgID) = 0;                 // 8
  virtual com::HRESULT get_ConnectionName(std::string* Name) = 0;                              // 9
  virtual com::HRESULT get_ConnectedModel(std::string* Model) = 0;                             // 10
  virtual com::HRESULT get_ConnectedStatus(com::VariantBool* Connected) = 0;                   // 11
  // The I/O component's operations of the same names, passed through.
  virtual com::HRESULT ReadValue(com::Variant* Value, const std::string& Format) = 0;          // 12
  virtual com::HRESULT WriteValue(const com::Variant& Value) = 0;                              // 13
  virtual com::HRESULT ReadBytes(std::int32_t* Count, com::Variant* Data) = 0;                 // 14
  virtual com::HRESULT WriteBytes(std::int32_t Count, const com::Variant& Data) = 0;           // 15
  virtual com::HRESULT GetScreenImage(std::int32_t Format, com::Ptr<com::IPicture>* Picture) = 0;  // 16
  virtual com::HRESULT SaveScreenImage(const std::string& FileName, std::int32_t Format) = 0;  // 17

  // --- its own members ---
  virtual com::HRESULT get_Channels(com::Ptr<IChannels47310>* Channels) = 0;                   // 18
  virtual com::HRESULT get_Measure(com::Ptr<IMeasure47310>* Measure) = 0;                      // 19
  virtual com::HRESULT get_Utilities(com::Ptr<IUtilities47310>* Utilities) = 0;                // 20
  virtual com::HRESULT get_Timebase(com::Ptr<ITimebase47310>* Timebase) = 0;                   // 21
  virtual com::HRESULT get_Response(com::Ptr<IResponse47310>* Response) = 0;                   // 22
  virtual com::HRESULT AutoScale() = 0;                                                        // 23
  virtual com::HRESULT Digitize() = 0;                                                         // 24
  // No retval: Data, DisplayStart and DisplayWidth are all [out] arguments.
  virtual com::HRESULT GetAllWaveformData(com::Variant* Data, std::int32_t* DisplayStart,
                                          std::int32_t* DisplayWidth) = 0;                     // 25
  // No retval; IsResponse non-zero reads response Channel instead of the channel.
  virtual com::HRESULT GetWaveformData(std::int32_t Channel, std::int32_t IsResponse, com::Variant* Time,
                                       com::Variant* Data, std::int32_t* DisplayStart,
                                       std::int32_t* DisplayWidth) = 0;                        // 26
  virtual com::HRESULT GetAcquisitionPoints(std::int32_t* Points) = 0;                         // 27
  virtual com::HRESULT Run() = 0;                                                              // 28
  virtual com::HRESULT SingleTrigger() = 0;                                                    // 29
  virtual com::HRESULT StopTrigger() = 0;                                                      // 30
  // 0 oscilloscope, 1 eye, 2 TDR.
  virtual com::HRESULT GetInstrumentMode(std::int32_t* mode) = 0;                              // 31
  // GetWaveformData's two columns without their headings: one-dimensional arrays of doubles
  // (lower bound 0, one element per point), the same numbers, for clients that take typed
  // arrays rather than a VARIANT per point. No retval.
  virtual com::HRESULT GetWaveformArrays(std::int32_t Channel, std::int32_t IsResponse, com::Variant* Time,
                                         com::Variant* Data, std::int32_t* DisplayStart,
                                         std::int32_t* DisplayWidth) = 0;                      // 32
};

// The identity of a component of the maker (slots 7 to 12).
struct IQorComponent : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{1C6B39E0-C6BF-11D3-98B5-080009C12B46}");
  using base = com::IDispatch;

  virtual com::HRESULT ComponentManufacturer(std::string* Value) = 0;                          // 7
  virtual com::HRESULT ComponentDescription(std::string* Value) = 0;                           // 8
  virtual com::HRESULT ComponentVersion(std::string* Value) = 0;                               // 9
  virtual com::HRESULT ComponentProgID(std::string* Value) = 0;                                // 10
  virtual com::HRESULT get_InstanceName(std::string* Name) = 0;                                // 11
  virtual com::HRESULT put_InstanceName(const std::optional<std::string>& Name) = 0;           // 12
};

// The common instrument utilities of the maker's servers (slots 13 to 45).
struct IQorInstrumentUtilities : IQorComponent {
  static constexpr com::Guid iid = com::Guid::literal("{1C6B39E2-C6BF-11D3-98B5-080009C12B46}");
  using base = IQorComponent;

  virtual com::HRESULT ClearDevice() = 0;                                                      // 13
  virtual com::HRESULT ClearStatus() = 0;                                                      // 14
  virtual com::HRESULT get_DetectDeviceErrors(com::VariantBool* On) = 0;                       // 15
  virtual com::HRESULT put_DetectDeviceErrors(com::VariantBool On) = 0;                        // 16
  // Before connecting: the identity to verify; after: the instrument's. The puts fail
  // while connected.
  virtual com::HRESULT get_InstrumentFirmwareVersion(std::string* Value) = 0;                  // 17
  virtual com::HRESULT put_InstrumentFirmwareVersion(const std::optional<std::string>& Value) = 0;  // 18
  virtual com::HRESULT get_InstrumentManufacturer(std::string* Value) = 0;                     // 19
  virtual com::HRESULT put_InstrumentManufacturer(const std::optional<std::string>& Value) = 0;  // 20
  virtual com::HRESULT get_InstrumentModel(std::string* Value) = 0;                            // 21
  virtual com::HRESULT put_InstrumentModel(const std::optional<std::string>& Value) = 0;       // 22
  // A one-dimensional array of texts.
  virtual com::HRESULT get_InstrumentOptions(com::Variant* Options) = 0;                       // 23
  virtual com::HRESULT get_InstrumentSerialNumber(std::string* Value) = 0;                     // 24
  virtual com::HRESULT put_InstrumentSerialNumber(const std::optional<std::string>& Value) = 0;  // 25
  // The I/O component in use; putting one adopts and identifies it, none disconnects.
  virtual com::HRESULT get_IO(com::Ptr<com::IUnknown>* IO) = 0;                                // 26
  virtual com::HRESULT put_IO(com::IUnknown* IO) = 0;                                          // 27
  virtual com::HRESULT get_IOProgID(std::string* ProgID) = 0;                                  // 28
  virtual com::HRESULT get_PanelLock(com::VariantBool* Locked) = 0;                            // 29
  virtual com::HRESULT put_PanelLock(com::VariantBool Locked) = 0;                             // 30
  virtual com::HRESULT Preset() = 0;                                                           // 31
  // One entry of the instrument's error queue: its number, and its text as the retval.
  virtual com::HRESULT QueryInstrumentError(std::int32_t* Number, std::string* Message) = 0;   // 32
  virtual com::HRESULT get_RangeChecking(com::VariantBool* On) = 0;                            // 33
  virtual com::HRESULT put_RangeChecking(com::VariantBool On) = 0;                             // 34
  // The instrument's set-up as a definite-length block of bytes.
  virtual com::HRESULT ReadStateData(com::Variant* Block) = 0;                                 // 35
  virtual com::HRESULT RecallState(std::int32_t StateNumber) = 0;                              // 36
  virtual com::HRESULT Reset() = 0;                                                            // 37
  virtual com::HRESULT SaveState(std::int32_t StateNumber) = 0;                                // 38
  // The self test's number is the retval, its text the optional Message.
  virtual com::HRESULT SelfTest(std::string* Message, std::int32_t* Result) = 0;               // 39
  // A one-dimensional array of the model names.
  virtual com::HRESULT SupportedModels(com::Variant* Models) = 0;                              // 40
  virtual com::HRESULT get_Timeout(std::int32_t* Milliseconds) = 0;                            // 41
  virtual com::HRESULT put_Timeout(std::int32_t Milliseconds) = 0;                             // 42
  // True when the connected instrument has the given identity (absent fields match).
  virtual com::HRESULT VerifyDevice(const std::optional<std::string>& Model,
                                    const std::optional<std::string>& FirmwareVersion,
                                    const std::optional<std::string>& SerialNumber,
                                    com::VariantBool* Matches) = 0;                            // 43
  virtual com::HRESULT VerifyOption(const std::string& Option, com::VariantBool* Present) = 0;  // 44
  virtual com::HRESULT WriteStateData(const com::Variant& Block) = 0;                          // 45
};

struct IUtilities47310 : IQorInstrumentUtilities {
  static constexpr com::Guid iid = com::Guid::literal("{F38946F9-4DDF-11D4-B0F3-0050DAC92304}");
  using base = IQorInstrumentUtilities;

  virtual com::HRESULT LeftModuleModel(std::string* ErrorMsg, std::string* Value) = 0;         // 46
  virtual com::HRESULT RightModuleModel(std::string* ErrorMsg, std::string* Value) = 0;        // 47
  virtual com::HRESULT LeftModuleSerialNumber(std::string* ErrorMsg, std::string* Value) = 0;  // 48
  virtual com::HRESULT RightModuleSerialNumber(std::string* ErrorMsg, std::string* Value) = 0;  // 49
  virtual com::HRESULT WaveformXUnits(std::string* Value) = 0;                                 // 50
  virtual com::HRESULT WaveformYUnits(std::string* Value) = 0;                                 // 51
  // The waveform source of the next reads ("CHAN1", "FUNC2", ...); no retval.
  virtual com::HRESULT setSource(const std::string& Value) = 0;                                // 52
};

// clang-format on

}  // namespace server
