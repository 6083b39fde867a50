// The I/O interface family of every I/O component: IIO, IIOControl and IIOGpib form one
// chain and one table of operations (slots 7 to 72). The server asks for IIO and uses
// slots 7 to 35; IIOControl adds the generic session controls (36 to 42); IIOGpib adds
// the bus-level operations (43 to 72). Slot order is the contract: never reorder, never
// insert; a retired operation stays as a reserved slot.
//
// Conventions: texts are UTF-8 std::string; out parameters are pointers and a null one
// fails with E_POINTER; booleans are com::VariantBool (true only when exactly -1);
// interface out parameters receive one owned reference (com::Ptr). Reserved slots return
// E_NOTIMPL; a component overrides them only to publish its "Not Implemented" error.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/io_ids.h"

namespace io {

struct IInitialize;
struct IWrite;
struct IReadObject;

struct IIO : com::IDispatch {
  static constexpr com::Guid iid = IID_IIO;
  using base = com::IDispatch;

  virtual com::HRESULT get_Vendor(std::string* vendor) = 0;                          // 7
  virtual com::HRESULT get_Description(std::string* description) = 0;                // 8
  virtual com::HRESULT get_Version(std::string* version) = 0;                        // 9
  virtual com::HRESULT get_ProgID(std::string* prog_id) = 0;                         // 10
  virtual com::HRESULT put_LogInterface(com::VariantBool on) = 0;                    // 11
  virtual com::HRESULT get_LogInterface(com::VariantBool* on) = 0;                   // 12
  virtual com::HRESULT get_InstanceName(std::string* name) = 0;                      // 13
  virtual com::HRESULT put_InstanceName(const std::string& name) = 0;                // 14
  // True when the address could be opened (it is taken off line again at once).
  virtual com::HRESULT CanConnect(const std::string& connect, com::VariantBool* ok) = 0;  // 15
  virtual com::HRESULT Clear() = 0;                                                  // 16
  // Empty or missing: the connect string is built from the address properties.
  virtual com::HRESULT Connect(const com::Variant& connect) = 0;                     // 17
  virtual com::HRESULT get_ConnectionName(std::string* name) = 0;                    // 18
  virtual com::HRESULT Reserved19(const com::Variant&) { return com::E_NOTIMPL; }    // 19
  virtual com::HRESULT Reserved20(const com::Variant&) { return com::E_NOTIMPL; }    // 20
  virtual com::HRESULT ReadValue(com::Variant* result, const std::string& format) = 0;  // 21
  // names receives a one-dimensional array of texts.
  virtual com::HRESULT FindResources(const std::string& expression, std::int32_t* count,
                                     com::Variant* names) = 0;                       // 22
  virtual com::HRESULT get_Initializer(com::Ptr<IInitialize>* init) = 0;             // 23
  virtual com::HRESULT get_InterfaceType(std::string* type) = 0;                     // 24
  virtual com::HRESULT WriteValue(const com::Variant& value) = 0;                    // 25
  // One complete response; a timed-out read still hands out the bytes it got.
  virtual com::HRESULT get_ReadObject(com::Ptr<IReadObject>* reply) = 0;             // 26
  virtual com::HRESULT get_BufferSize(std::int32_t* bytes) = 0;                      // 27
  virtual com::HRESULT put_BufferSize(std::int32_t bytes) = 0;                       // 28
  // data in: a byte array whose length bounds the read (empty: a new array of *count
  // bytes); out: that array with the bytes read at its start. *count in: bytes wanted;
  // out: bytes stored.
  virtual com::HRESULT ReadBytes(std::int32_t* count, com::Variant* data) = 0;       // 29
  virtual com::HRESULT get_ReadTerminator(std::int16_t* terminator) = 0;             // 30
  virtual com::HRESULT put_ReadTerminator(std::int16_t terminator) = 0;              // 31
  // WriteValue, the automatic error check, then a formatted read with format "K".
  virtual com::HRESULT QueryValue(const com::Variant& command, com::Variant* result) = 0;  // 32
  virtual com::HRESULT get_Timeout(std::int32_t* ms) = 0;                            // 33
  virtual com::HRESULT put_Timeout(std::int32_t ms) = 0;                             // 34
  // A new write object bound to this component.
  virtual com::HRESULT get_WriteObject(com::Ptr<IWrite>* writer) = 0;                // 35
};

struct IIOControl : IIO {
  static constexpr com::Guid iid = IID_IIOControl;
  using base = IIO;

  // Sends min(count, array length) bytes of a byte array, the write terminator appended.
  virtual com::HRESULT WriteBytes(std::int32_t count, const com::Variant& data) = 0;  // 36
  virtual com::HRESULT get_WriteTerminator(std::int16_t* terminator) = 0;            // 37
  virtual com::HRESULT put_WriteTerminator(std::int16_t terminator) = 0;             // 38
  virtual com::HRESULT get_AttentionStatus(com::VariantBool* atn) = 0;               // 39
  virtual com::HRESULT Reserved40(const com::Variant&, const com::Variant&) { return com::E_NOTIMPL; }  // 40
  virtual com::HRESULT get_AutoCheckErrors(com::VariantBool* on) = 0;                // 41
  virtual com::HRESULT put_AutoCheckErrors(com::VariantBool on) = 0;                 // 42
};

struct IIOGpib : IIOControl {
  static constexpr com::Guid iid = IID_IIOGpib;
  using base = IIOControl;
  using V = com::Variant;

  virtual com::HRESULT get_BoardNumber(std::int16_t* board) = 0;                     // 43
  virtual com::HRESULT put_BoardNumber(std::int16_t board) = 0;                      // 44
  // An array of 16- or 32-bit addresses ended by -1.
  virtual com::HRESULT TriggerDevices(const com::Variant& addresses) = 0;            // 45
  virtual com::HRESULT Reserved46(const V&, const V&, const V&, const V&, const V&, const V&) {
    return com::E_NOTIMPL;
  }                                                                                  // 46
  virtual com::HRESULT DisableSrqEvents(std::int32_t mask) = 0;                      // 47
  virtual com::HRESULT Reserved48(const V&) { return com::E_NOTIMPL; }               // 48
  virtual com::HRESULT FlushServiceRequests() = 0;                                   // 49
  virtual com::HRESULT Reserved50(const V&, const V&, const V&, const V&, const V&, const V&) {
    return com::E_NOTIMPL;
  }                                                                                  // 50
  virtual com::HRESULT EnableSrqEvents(std::int32_t mask) = 0;                       // 51
  virtual com::HRESULT Reserved52(const V&) { return com::E_NOTIMPL; }               // 52
  virtual com::HRESULT BusControl(std::int32_t request, std::int32_t value) = 0;     // 53
  virtual com::HRESULT BusStatus(std::int32_t request, std::int32_t* value) = 0;     // 54
  virtual com::HRESULT Reserved55(const V&) { return com::E_NOTIMPL; }               // 55
  virtual com::HRESULT GoToLocal() = 0;                                              // 56
  virtual com::HRESULT LocalLockout() = 0;                                           // 57
  virtual com::HRESULT PassControl(std::int16_t address) = 0;                        // 58
  virtual com::HRESULT get_PrimaryAddress(std::int16_t* address) = 0;                // 59
  virtual com::HRESULT put_PrimaryAddress(std::int16_t address) = 0;                 // 60
  virtual com::HRESULT RemoteEnable() = 0;                                           // 61
  virtual com::HRESULT get_RemoteStatus(com::VariantBool* remote) = 0;               // 62
  virtual com::HRESULT put_RemoteEnableState(com::VariantBool on) = 0;               // 63
  virtual com::HRESULT get_SecondaryAddress(std::int16_t* address) = 0;              // 64
  virtual com::HRESULT put_SecondaryAddress(std::int16_t address) = 0;               // 65
  virtual com::HRESULT SendCommandBytes(const com::Variant& bytes) = 0;              // 66
  // Serial poll.
  virtual com::HRESULT ReadStatusByte(std::int16_t* status) = 0;                     // 67
  virtual com::HRESULT get_T1Delay(std::int32_t* delay) = 0;                         // 68
  virtual com::HRESULT put_T1Delay(std::int32_t delay) = 0;                          // 69
  virtual com::HRESULT Trigger() = 0;                                                // 70
  virtual com::HRESULT Reserved71(const V&, const V&, const V&) { return com::E_NOTIMPL; }  // 71
  virtual com::HRESULT WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) = 0;  // 72
};

}  // namespace io
