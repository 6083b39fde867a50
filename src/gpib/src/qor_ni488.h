// QorNI488: the GPIB I/O component. One object owns one device session through the bound
// NI-488.2 library and serves the whole IIO chain; formatted I/O is delegated to the
// formatted-I/O helper, persistence to its IInitialize object. Every failure publishes
// error information for the operation (error_report.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/qorutilsobject.h"
#include "ioutils/component_log.h"
#include "gpib_session.h"
#include "operations.h"
#include "ioutils/io_dispatch.h"
#include "qor_ni488_init.h"

namespace gpib {

// Serves calls through the ioutils component dispatch table and adds ISupportErrorInfo, through
// which a caller asks whether a failed call on an interface leaves error information to read.
class QorNI488 final : public com::DispatchObject<ioutils::kIOComponentTable, com::ISupportErrorInfo> {
 public:
  QorNI488();
  ~QorNI488() override;
  // Binds the bus library and makes the helper objects; the component is not handed out
  // when this fails.
  com::HRESULT final_construct();

  // --- for QorNI488Init --------------------------------------------------------------
  // Ends the session and closes an open log.
  void close_session();
  // "GPIB<board>[::<primary>[::<secondary>]]" from the address properties, if a board is set.
  std::optional<std::string> connect_string_from_properties() const;
  // The session itself, for tests that set what the bus library cannot (the reply limit).
  GpibSession& session() { return *session_; }

  // --- ISupportErrorInfo ---------------------------------------------------------------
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
  // Checks a connect string given as plain text, whereas Connect takes a Variant;
  // QorNI488Init::Initialize passes Connect a Variant built from connect_string_from_properties.
  com::HRESULT CanConnect(const std::string& connect, com::VariantBool* ok) override;
  com::HRESULT Clear() override;
  com::HRESULT Connect(const com::Variant& connect) override;
  com::HRESULT get_ConnectionName(std::string* name) override;
  com::HRESULT Reserved19(const com::Variant&) override;
  com::HRESULT Reserved20(const com::Variant&) override;
  com::HRESULT ReadValue(com::Variant* result, const std::string& format) override;
  com::HRESULT FindResources(const std::string& expression, std::int32_t* count, com::Variant* names) override;
  // Hands out init_, the object through which the session is opened from the stored properties and
  // closed, and through which its properties are loaded and saved.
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

  // --- IIOGpib ---------------------------------------------------------------------------
  com::HRESULT get_BoardNumber(std::int16_t* board) override;
  // connect_string_from_properties yields nothing until a board is set, and
  // QorNI488Init::Initialize then reports a failure without connecting; the int16 board becomes
  // the digits after GPIB.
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
  // Takes a timeout of its own, in milliseconds, as a parameter, and returns a status value as an
  // int16.
  com::HRESULT WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) override;

 private:
  // Fails op with "Must connect..." when no session is open.
  com::HRESULT require_session(Op op) const;
  com::HRESULT connect_to(const std::string& connect);
  com::HRESULT auto_check(Op op);
  // Takes the GpibSession setter as a member-function pointer, so one body can serve more than one
  // address setter; the setter takes int, so the int16 value widens to it without loss.
  com::HRESULT put_address(Op op, void (GpibSession::*set)(int), std::int16_t value, const char* message);
  com::HRESULT list_board(int board);
  // Takes the bytes as a read-only span, so callers can log a buffer in place without handing over
  // ownership.
  void log(io::LogDirection direction, std::span<const std::uint8_t> bytes);
  // Static and templated on the out type, so getters of any value type can pass their out pointer
  // and value to one body.
  template <class T>
  static com::HRESULT answer(T* out, T value);

  // Owned outright by the component; session() dereferences it with no check, so it must exist
  // before that accessor is used.
  std::unique_ptr<GpibSession> session_;
  com::Ptr<io::QorUtilsObject> utils_;
  // Held by counted pointer, while the init object points back with a raw pointer stored by
  // SetNI488, so references run one way only; once SetNI488(nullptr) clears that pointer, Close,
  // Initialize, LoadProperties and SaveProperties report the released-component error, as does
  // GetProperties given a non-null out pointer.
  com::Ptr<QorNI488Init> init_;
  // Data-moving operations nest (a formatted write ends in WriteBytes), hence recursive.
  std::recursive_mutex lock_;

  // Starts at 1024 bytes, held as the int32 that get_BufferSize and put_BufferSize pass.
  std::int32_t buffer_size_ = 1024;
  // Starts at -1, a value no byte from 0 to 255 can equal, which the int16 type leaves room for.
  std::int16_t write_terminator_ = -1;
  // Starts as VARIANT_FALSE; it is the same VariantBool type that get_AutoCheckErrors and
  // put_AutoCheckErrors carry.
  com::VariantBool auto_check_ = com::VARIANT_FALSE;
  ioutils::ComponentLog log_;
  // Held as the same int32 mask type that EnableSrqEvents and DisableSrqEvents take, starting with
  // no bits set.
  std::int32_t srq_mask_ = 0;
  std::string instance_name_;
  std::vector<std::string> found_;
};

}  // namespace gpib
