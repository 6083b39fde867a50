// ScriptedIO: an in-process I/O component for tests. It implements the whole IIO chain and
// IInitialize, records every write in order, answers every read from a script, and fails
// any operation on demand.
//
//   auto io = com::make<ioutils::testing::ScriptedIO>();
//   io->reply("TESSEN,47310A,US1,A.02.01\n");          // next ReadObject/ReadValue/...
//   io->reply_block(gif_bytes);                          // "#<n><len><bytes>\n"
//   io->fail_next("ReadObject", com::IO_E_TIMEOUT, "Timeout occurred");
//   ... hand io to the code under test (it is connected when set_connected was called,
//       or after the code calls Connect) ...
//   EXPECT_EQ(io->writes(), (std::vector<std::string>{"*IDN?", ":SYST:SET #15hello"}));
//
// Writes are recorded as the bytes that would reach the bus (a write terminator, when
// set, included), as text. Reads take the next script step whole; an empty script
// answers with IO_E_TIMEOUT "Timeout occurred", as a silent instrument would. Operations
// are named as in the interface ("ReadObject" for get_ReadObject, "Timeout" for both of
// its accessors); calls() lists them in order, with the argument of a put.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iinitialize.h"
#include "io/iio.h"
#include "io/qorutilsobject.h"
#include "ioutils/dispatch_stub.h"

namespace ioutils::testing {

class ScriptedIO : public DispatchStub<com::Object<io::IIOGpib, io::IInitialize>> {
 public:
  ScriptedIO();

  // --- the script ---------------------------------------------------------------
  void reply(std::string_view text);
  void reply_bytes(std::span<const std::uint8_t> bytes);
  // data framed as a definite-length block, followed by after.
  void reply_block(std::span<const std::uint8_t> data, std::string_view after = "\n");
  // A read that fails; partial bytes, if any, are still handed out in a read object (as a
  // read that timed out hands out what it got).
  void reply_failure(com::HRESULT hr, std::string description, std::string_view partial = {});
  // The next call of operation fails with hr and description, before it does anything.
  void fail_next(std::string_view operation, com::HRESULT hr, std::string description);
  std::size_t pending_replies() const { return replies_.size(); }

  // --- what happened -------------------------------------------------------------
  const std::vector<std::string>& writes() const { return writes_; }
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_record();

  // --- state the test sets or reads ----------------------------------------------
  void set_connected(std::string_view connection_name);
  bool connected() const { return connected_; }
  void set_connection_name(std::string_view name) { connection_name_ = name; }
  void set_prog_id(std::string_view prog_id) { prog_id_ = prog_id; }
  void set_can_connect(bool can) { can_connect_ = can; }
  void set_status_byte(std::int16_t status) { status_byte_ = status; }
  std::int32_t timeout() const { return timeout_; }

  // --- IIO ---------------------------------------------------------------------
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
  // --- IIOControl --------------------------------------------------------------
  com::HRESULT WriteBytes(std::int32_t count, const com::Variant& data) override;
  com::HRESULT get_WriteTerminator(std::int16_t* terminator) override;
  com::HRESULT put_WriteTerminator(std::int16_t terminator) override;
  com::HRESULT get_AttentionStatus(com::VariantBool* atn) override;
  com::HRESULT get_AutoCheckErrors(com::VariantBool* on) override;
  com::HRESULT put_AutoCheckErrors(com::VariantBool on) override;
  // --- IIOGpib -----------------------------------------------------------------
  com::HRESULT get_BoardNumber(std::int16_t* board) override;
  com::HRESULT put_BoardNumber(std::int16_t board) override;
  com::HRESULT TriggerDevices(const com::Variant& addresses) override;
  com::HRESULT DisableSrqEvents(std::int32_t mask) override;
  com::HRESULT FlushServiceRequests() override;
  com::HRESULT EnableSrqEvents(std::int32_t mask) override;
  com::HRESULT BusControl(std::int32_t request, std::int32_t value) override;
  com::HRESULT BusStatus(std::int32_t request, std::int32_t* value) override;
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
  com::HRESULT WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) override;
  // --- IInitialize ---------------------------------------------------------------
  com::HRESULT Close() override;
  com::HRESULT GetProperties(com::Variant* properties) override;
  com::HRESULT Initialize() override;
  com::HRESULT LoadProperties(com::IUnknown* bag) override;
  com::HRESULT SaveProperties(com::IUnknown* bag) override;

 private:
  struct Step {
    std::string bytes;
    com::HRESULT hr = com::S_OK;
    std::string description;
  };
  struct Failure {
    com::HRESULT hr;
    std::string description;
  };

  // Records the call; a scripted failure or, when session is true, a missing session
  // ends it with that failure.
  com::HRESULT enter(std::string_view operation, bool session = false, std::string detail = {});
  com::HRESULT report(com::HRESULT hr, std::string description);
  // The next script step, or the silent-instrument timeout.
  Step next_reply();
  com::HRESULT record_write(std::string bytes);
  // The check after a formatted write: the event-status bit of the status byte, while
  // AutoCheckErrors is on.
  com::HRESULT auto_check();
  void log(io::LogDirection direction, std::string_view bytes);
  template <class T>
  com::HRESULT get(std::string_view operation, T* out, const T& value);
  template <class T>
  com::HRESULT put(std::string_view operation, T& field, const T& value);

  std::deque<Step> replies_;
  std::map<std::string, std::deque<Failure>, std::less<>> failures_;
  std::vector<std::string> writes_;
  std::vector<std::string> calls_;

  bool connected_ = false;
  bool can_connect_ = true;
  std::string connection_name_ = "Not Connected";
  std::string prog_id_ = "QorIOScripted.Test";
  std::string instance_name_ = "Scripted I/O";
  std::int32_t timeout_ = 2500;
  std::int32_t buffer_size_ = 1024;
  std::int16_t read_terminator_ = -1;
  std::int16_t write_terminator_ = -1;
  com::VariantBool auto_check_ = com::VARIANT_FALSE;
  com::VariantBool log_interface_ = com::VARIANT_FALSE;
  com::VariantBool remote_ = com::VARIANT_FALSE;
  std::int16_t board_ = -1, primary_ = -1, secondary_ = -1;
  std::int32_t t1_delay_ = 1;
  std::int16_t status_byte_ = 0;
  com::Ptr<io::QorUtilsObject> utils_;
  std::int32_t log_handle_ = 0;
};

}  // namespace ioutils::testing
