// QorIOSocket: the I/O component for instruments that speak SCPI over a raw TCP socket
// (VISA's "TCPIP::host::port::SOCKET"). One object owns one connection and serves the
// whole IIO chain: messages end with a line feed, replies are read whole (blocks with any
// bytes in them included), and every operation is bounded by Timeout in milliseconds. The
// operations of the GPIB bus (bus control, serial poll, service requests, addresses)
// have no meaning on a socket and fail with E_NOTIMPL, saying so.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/qorutilsobject.h"
#include "ioutils/component_log.h"
#include "ioutils/io_dispatch.h"
#include "operations.h"
#include "socket_session.h"

namespace iosocket {

class QorIOSocketInit;

class QorIOSocket final : public com::DispatchObject<ioutils::kIOComponentTable, com::ISupportErrorInfo> {
 public:
  QorIOSocket();
  ~QorIOSocket() override;
  com::HRESULT final_construct();

  // --- for QorIOSocketInit ---------------------------------------------------------------
  void close_session();
  // The session itself, for tests that set what a network cannot (the reply limit).
  SocketSession& session() { return session_; }

  com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override;

  // --- IIO -----------------------------------------------------------------------------
  com::HRESULT get_Vendor(std::string* vendor) override;
  com::HRESULT get_Description(std::string* description) override;
  com::HRESULT get_Version(std::string* version) override;
  com::HRESULT get_ProgID(std::string* prog_id) override;
  com::HRESULT put_LogInterface(com::VariantBool on) override;
  com::HRESULT get_LogInterface(com::VariantBool* on) override;
  com::HRESULT get_InstanceName(std::string* name) override;
  com::HRESULT put_InstanceName(const std::string& name) override;
  com::HRESULT CanConnect(const std::string& connect, com::VariantBool* ok) override;
  com::HRESULT Clear() override;
  com::HRESULT Connect(const com::Variant& connect) override;
  com::HRESULT get_ConnectionName(std::string* name) override;
  com::HRESULT Reserved19(const com::Variant&) override;
  com::HRESULT Reserved20(const com::Variant&) override;
  com::HRESULT ReadValue(com::Variant* result, const std::string& format) override;
  com::HRESULT FindResources(const std::string& expression, std::int32_t* count, com::Variant* names) override;
  com::HRESULT get_Initializer(com::Ptr<io::IInitialize>* init) override;
  com::HRESULT get_InterfaceType(std::string* type) override;
  com::HRESULT WriteValue(const com::Variant& value) override;
  com::HRESULT get_ReadObject(com::Ptr<io::IReadObject>* reply) override;
  com::HRESULT get_BufferSize(std::int32_t* bytes) override;
  com::HRESULT put_BufferSize(std::int32_t bytes) override;
  com::HRESULT ReadBytes(std::int32_t* count, com::Variant* data) override;
  com::HRESULT get_ReadTerminator(std::int16_t* terminator) override;
  com::HRESULT put_ReadTerminator(std::int16_t terminator) override;
  com::HRESULT QueryValue(const com::Variant& command, com::Variant* result) override;
  com::HRESULT get_Timeout(std::int32_t* ms) override;
  com::HRESULT put_Timeout(std::int32_t ms) override;
  com::HRESULT get_WriteObject(com::Ptr<io::IWrite>* writer) override;

  // --- IIOControl ------------------------------------------------------------------------
  com::HRESULT WriteBytes(std::int32_t count, const com::Variant& data) override;
  com::HRESULT get_WriteTerminator(std::int16_t* terminator) override;
  com::HRESULT put_WriteTerminator(std::int16_t terminator) override;
  com::HRESULT get_AttentionStatus(com::VariantBool* atn) override;
  com::HRESULT Reserved40(const com::Variant&, const com::Variant&) override;
  com::HRESULT get_AutoCheckErrors(com::VariantBool* on) override;
  com::HRESULT put_AutoCheckErrors(com::VariantBool on) override;

  // --- IIOGpib: the board number names the TCPIP board; the rest is the GPIB bus's -----
  com::HRESULT get_BoardNumber(std::int16_t* board) override;
  com::HRESULT put_BoardNumber(std::int16_t board) override;
  com::HRESULT TriggerDevices(const com::Variant& addresses) override;
  com::HRESULT Reserved46(const V&, const V&, const V&, const V&, const V&, const V&) override;
  com::HRESULT DisableSrqEvents(std::int32_t mask) override;
  com::HRESULT Reserved48(const V&) override;
  com::HRESULT FlushServiceRequests() override;
  com::HRESULT Reserved50(const V&, const V&, const V&, const V&, const V&, const V&) override;
  com::HRESULT EnableSrqEvents(std::int32_t mask) override;
  com::HRESULT Reserved52(const V&) override;
  com::HRESULT BusControl(std::int32_t request, std::int32_t value) override;
  com::HRESULT BusStatus(std::int32_t request, std::int32_t* value) override;
  com::HRESULT Reserved55(const V&) override;
  com::HRESULT GoToLocal() override;
  com::HRESULT LocalLockout() override;
  com::HRESULT PassControl(std::int16_t address) override;
  com::HRESULT get_PrimaryAddress(std::int16_t* address) override;
  com::HRESULT put_PrimaryAddress(std::int16_t address) override;
  com::HRESULT RemoteEnable() override;
  com::HRESULT get_RemoteStatus(com::VariantBool* remote) override;
  com::HRESULT put_RemoteEnableState(com::VariantBool on) override;
  com::HRESULT get_SecondaryAddress(std::int16_t* address) override;
  com::HRESULT put_SecondaryAddress(std::int16_t address) override;
  com::HRESULT SendCommandBytes(const com::Variant& bytes) override;
  com::HRESULT ReadStatusByte(std::int16_t* status) override;
  com::HRESULT get_T1Delay(std::int32_t* delay) override;
  com::HRESULT put_T1Delay(std::int32_t delay) override;
  com::HRESULT Trigger() override;
  com::HRESULT Reserved71(const V&, const V&, const V&) override;
  com::HRESULT WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) override;

 private:
  com::HRESULT require_session(Op op) const;
  com::HRESULT connect_to(const std::string& connect);
  com::HRESULT send(Op op, std::span<const std::uint8_t> bytes);
  void log(io::LogDirection direction, std::span<const std::uint8_t> bytes);
  template <class T>
  static com::HRESULT answer(T* out, T value);

  SocketSession session_;
  com::Ptr<io::QorUtilsObject> utils_;
  com::Ptr<QorIOSocketInit> init_;
  // Data-moving operations nest (a formatted write ends in WriteBytes), hence recursive.
  std::recursive_mutex lock_;

  std::int32_t buffer_size_ = 1024;
  std::int16_t write_terminator_ = '\n';
  std::int16_t board_ = -1;
  ioutils::ComponentLog log_;
  std::string instance_name_;
};

}  // namespace iosocket
