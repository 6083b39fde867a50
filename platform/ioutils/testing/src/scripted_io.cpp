/*
 * Implements the scripted component. Every interface method first passes through enter, which
 * records the call, uses up a failure scripted for that operation name and, for I/O operations,
 * refuses to run without a session. Reads take the next step from the replies queue or, when it is
 * empty, fail with the timeout of a silent instrument. Writes end in record_write, which adds the
 * write terminator, passes the bytes to an open exchange log and appends them to the record.
 * Formatted reads and writes go to a UtilsObject that works through this component, so scripted
 * steps and failures apply to them too.
 */
#include "ioutils/testing/scripted_io.h"

#include <algorithm>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "io/io_ids.h"
#include "ioutils/block.h"
#include "ioutils/read_object.h"
#include "ioutils/utils_object.h"
#include "ioutils/value_format.h"
#include "ioutils/write_object.h"

namespace ioutils::testing {
namespace {

// Views the characters of s as bytes without copying, for the byte-array log call.
std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

// utils_ does the formatting and the logging for the component's whole life.
ScriptedIO::ScriptedIO() : utils_(com::make<UtilsObject>()) {}

// --- script and record --------------------------------------------------------------

void ScriptedIO::reply(std::string_view text) { replies_.push_back({std::string(text), com::S_OK, {}}); }

// Bytes are kept as a string, so text and binary replies share one queue.
void ScriptedIO::reply_bytes(std::span<const std::uint8_t> bytes) {
  replies_.push_back({std::string(bytes.begin(), bytes.end()), com::S_OK, {}});
}

// make_block supplies the length header, and after is appended as given: three bytes give "#13",
// the bytes, then "\n".
void ScriptedIO::reply_block(std::span<const std::uint8_t> data, std::string_view after) {
  auto block = make_block(data);
  std::string bytes(block->begin(), block->end());
  replies_.push_back({bytes + std::string(after), com::S_OK, {}});
}

// The partial bytes become the step's data; get_ReadObject hands them out only when they are not
// empty.
void ScriptedIO::reply_failure(com::HRESULT hr, std::string description, std::string_view partial) {
  replies_.push_back({std::string(partial), hr, std::move(description)});
}

// Failures queue per operation name, so two fail_next calls for one name fail its next two calls
// in turn.
void ScriptedIO::fail_next(std::string_view operation, com::HRESULT hr, std::string description) {
  failures_[std::string(operation)].push_back({hr, std::move(description)});
}

// Leaves the script, the pending failures and the state untouched.
void ScriptedIO::clear_record() {
  writes_.clear();
  calls_.clear();
}

// Sets the state directly, with no call record and no scripted failure.
void ScriptedIO::set_connected(std::string_view connection_name) {
  connected_ = true;
  connection_name_ = connection_name;
}

// Every error carries this component's prog id, the help file and IID_IIO, with hr returned
// unchanged.
com::HRESULT ScriptedIO::report(com::HRESULT hr, std::string description) {
  return com::report_error(hr, std::move(description), prog_id_, std::string(io::kHelpFile), 0, io::IID_IIO);
}

// The call is recorded first, so failed calls still appear in calls().
com::HRESULT ScriptedIO::enter(std::string_view operation, bool session, std::string detail) {
  // A detail makes the entry "name(detail)"; put_Timeout(65000), for example, records
  // "Timeout(65000)".
  calls_.push_back(detail.empty() ? std::string(operation) : fmt::format("{}({})", operation, detail));
  // A scripted failure is checked before the session, so it fires even when disconnected, and each
  // one is used once.
  if (auto it = failures_.find(operation); it != failures_.end() && !it->second.empty()) {
    Failure f = std::move(it->second.front());
    it->second.pop_front();
    return report(f.hr, std::move(f.description));
  }
  // Only operations that pass session as true need a connection.
  if (session && !connected_) return report(com::IO_E_FAILED, "Must connect to a device before attempting I/O.");
  return com::S_OK;
}

ScriptedIO::Step ScriptedIO::next_reply() {
  // An empty script acts like an instrument that never answers.
  if (replies_.empty()) return {{}, com::IO_E_TIMEOUT, "Timeout occurred"};
  Step step = std::move(replies_.front());
  replies_.pop_front();
  return step;
}

void ScriptedIO::log(io::LogDirection direction, std::string_view bytes) {
  // Logs only while a log handle is open, and a logging failure does not change the result of the
  // I/O call.
  if (log_handle_) (void)utils_->LogData(log_handle_, direction, com::Variant(com::SafeArray::bytes(as_bytes(bytes))));
}

com::HRESULT ScriptedIO::record_write(std::string bytes) {
  // -1 means no terminator; otherwise its low byte is appended, and both the log and the record
  // include it.
  if (write_terminator_ != -1) bytes += static_cast<char>(write_terminator_ & 0xFF);
  log(io::LogDirection::Write, bytes);
  writes_.push_back(std::move(bytes));
  return com::S_OK;
}

template <class T>
com::HRESULT ScriptedIO::get(std::string_view operation, T* out, const T& value) {
  // The call is recorded and may fail by script before the null check, so E_POINTER comes only
  // after that.
  if (auto hr = enter(operation); com::failed(hr)) return hr;
  if (!out) return com::E_POINTER;
  *out = value;
  return com::S_OK;
}

template <class T>
com::HRESULT ScriptedIO::put(std::string_view operation, T& field, const T& value) {
  std::string detail;
  // The argument for calls(): a string as is, a boolean as its integer value, a number in decimal.
  if constexpr (std::is_same_v<T, std::string>) detail = value;
  else if constexpr (std::is_same_v<T, com::VariantBool>) detail = std::to_string(static_cast<int>(value));
  else detail = std::to_string(value);
  if (auto hr = enter(operation, false, detail); com::failed(hr)) return hr;
  // The field changes only when enter succeeds.
  field = value;
  return com::S_OK;
}

// --- IIO -------------------------------------------------------------------------

com::HRESULT ScriptedIO::get_Vendor(std::string* v) { return get("Vendor", v, std::string("Tessen ZDX tests")); }
com::HRESULT ScriptedIO::get_Description(std::string* v) { return get("Description", v, std::string("Scripted I/O component")); }
com::HRESULT ScriptedIO::get_Version(std::string* v) { return get("Version", v, std::string("1, 0, 0, 0")); }
com::HRESULT ScriptedIO::get_ProgID(std::string* v) { return get("ProgID", v, prog_id_); }
com::HRESULT ScriptedIO::get_LogInterface(com::VariantBool* v) { return get("LogInterface", v, log_interface_); }
com::HRESULT ScriptedIO::get_InstanceName(std::string* v) { return get("InstanceName", v, instance_name_); }
com::HRESULT ScriptedIO::put_InstanceName(const std::string& v) { return put("InstanceName", instance_name_, v); }
com::HRESULT ScriptedIO::get_ConnectionName(std::string* v) { return get("ConnectionName", v, connection_name_); }
com::HRESULT ScriptedIO::get_InterfaceType(std::string* v) { return get("InterfaceType", v, std::string("GPIB")); }
com::HRESULT ScriptedIO::get_BufferSize(std::int32_t* v) { return get("BufferSize", v, buffer_size_); }
com::HRESULT ScriptedIO::put_BufferSize(std::int32_t v) { return put("BufferSize", buffer_size_, v); }
com::HRESULT ScriptedIO::get_ReadTerminator(std::int16_t* v) { return get("ReadTerminator", v, read_terminator_); }
com::HRESULT ScriptedIO::put_ReadTerminator(std::int16_t v) { return put("ReadTerminator", read_terminator_, v); }
com::HRESULT ScriptedIO::get_Timeout(std::int32_t* v) { return get("Timeout", v, timeout_); }
com::HRESULT ScriptedIO::put_Timeout(std::int32_t v) { return put("Timeout", timeout_, v); }

com::HRESULT ScriptedIO::put_LogInterface(com::VariantBool on) {
  // The flag is stored before the log opens, so it stays on even if LogOpen fails.
  if (auto hr = put("LogInterface", log_interface_, on); com::failed(hr)) return hr;
  // The log is named after the instance name at this moment. Turning logging on while a log is
  // open keeps the open log.
  if (com::is_true(on) && !log_handle_) return utils_->LogOpen(this, instance_name_, &log_handle_);
  // The handle is zeroed before the close, so no later write goes to a closed log.
  if (!com::is_true(on) && log_handle_) (void)utils_->LogClose(std::exchange(log_handle_, 0));
  return com::S_OK;
}

com::HRESULT ScriptedIO::CanConnect(const std::string& connect, com::VariantBool* ok) {
  if (auto hr = enter("CanConnect", false, connect); com::failed(hr)) return hr;
  if (!ok) return com::E_POINTER;
  *ok = com::to_variant_bool(can_connect_);
  return com::S_OK;
}

com::HRESULT ScriptedIO::Clear() { return enter("Clear", true); }

com::HRESULT ScriptedIO::Connect(const com::Variant& connect) {
  // A missing argument becomes an empty name and so a bad connect string. A value with no text
  // form is recorded as "?" and is also rejected.
  auto name = connect.is_missing() ? com::Result<std::string>(std::string()) : connect.to_text();
  if (auto hr = enter("Connect", false, name ? *name : "?"); com::failed(hr)) return hr;
  if (!name || name->empty()) return report(com::IO_E_FAILED, "Bad Connect String");
  // A good name becomes the connection name, so get_ConnectionName returns what was passed.
  set_connected(*name);
  return com::S_OK;
}

com::HRESULT ScriptedIO::ReadValue(com::Variant* result, const std::string& format) {
  if (auto hr = enter("ReadValue", true, format); com::failed(hr)) return hr;
  // utils_ reads through this component, so the next script step and any scripted read failure
  // apply here.
  return utils_->FormattedRead(this, result, format);
}

// Always finds nothing: a count of 0 and an empty string array.
com::HRESULT ScriptedIO::FindResources(const std::string& expression, std::int32_t* count, com::Variant* names) {
  if (auto hr = enter("FindResources", false, expression); com::failed(hr)) return hr;
  if (!count || !names) return com::E_POINTER;
  *count = 0;
  *names = com::Variant(com::SafeArray::vector(com::VarType::Bstr, 0));
  return com::S_OK;
}

com::HRESULT ScriptedIO::get_Initializer(com::Ptr<io::IInitialize>* init) {
  // The component serves as its own initializer.
  return get("Initializer", init, com::Ptr<io::IInitialize>(static_cast<io::IInitialize*>(this)));
}

com::HRESULT ScriptedIO::auto_check() {
  // Bit 0x20 counts only while AutoCheckErrors is on: a status of 0x20 fails and 0x10 passes.
  if (com::is_true(auto_check_) && (status_byte_ & 0x20))
    return report(com::IO_E_EVENT_STATUS, "Event Status Bit is asserted");
  return com::S_OK;
}

com::HRESULT ScriptedIO::WriteValue(const com::Variant& value) {
  if (auto hr = enter("WriteValue", true); com::failed(hr)) return hr;
  // A failed formatted write returns before the check.
  if (auto hr = utils_->FormattedWrite(this, value); com::failed(hr)) return hr;
  // The write is already recorded when the check fails, so both the record and the error show.
  return auto_check();
}

com::HRESULT ScriptedIO::get_ReadObject(com::Ptr<io::IReadObject>* reply) {
  if (auto hr = enter("ReadObject", true); com::failed(hr)) return hr;
  // Session and script are checked before the null pointer, so no step is consumed when reply is
  // null.
  if (!reply) return com::E_POINTER;
  Step step = next_reply();
  // Every step is logged with the bytes it carried, failing steps included.
  log(io::LogDirection::Read, step.bytes);
  // A failure without bytes hands out nothing and leaves reply untouched.
  if (com::failed(step.hr) && step.bytes.empty()) return report(step.hr, std::move(step.description));
  auto read = com::make<ReadObject>();
  (void)read->SetData(reinterpret_cast<const std::uint8_t*>(step.bytes.data()), static_cast<std::int32_t>(step.bytes.size()));
  *reply = read;
  // With partial bytes, the caller gets both the read object and the failure.
  return com::failed(step.hr) ? report(step.hr, std::move(step.description)) : com::S_OK;
}

com::HRESULT ScriptedIO::ReadBytes(std::int32_t* count, com::Variant* data) {
  // Null pointers are refused before the call is recorded, because *count is read for the record.
  if (!count || !data) return com::E_POINTER;
  if (auto hr = enter("ReadBytes", true, std::to_string(*count)); com::failed(hr)) return hr;
  if (*count < 0) return report(com::IO_E_FAILED, "Negative Length is invalid.");
  // A zero count takes no step from the script.
  if (*count == 0) return com::S_OK;
  com::SafeArray* array = data->deref().array_if();
  // A caller's byte array is reused; anything else is replaced by a new byte array of count bytes.
  if (!array || array->element_type() != com::VarType::UI1) {
    data->deref() = com::Variant(com::SafeArray::vector(com::VarType::UI1, static_cast<std::uint32_t>(*count)));
    array = data->deref().array_if();
  }
  Step step = next_reply();
  log(io::LogDirection::Read, step.bytes);
  auto out = array->span<std::uint8_t>();
  // The copy is limited by the array size, the step's bytes and the count: a 4-byte array, a
  // 10-byte step and a count of 8 copy 4 bytes. The rest of the step is dropped, since the step
  // was taken whole.
  const std::size_t n = std::min({out.size(), step.bytes.size(), static_cast<std::size_t>(*count)});
  std::copy_n(step.bytes.begin(), n, out.begin());
  *count = static_cast<std::int32_t>(n);
  // A failing step still hands out its copied bytes before the failure is reported.
  return com::failed(step.hr) ? report(step.hr, std::move(step.description)) : com::S_OK;
}

com::HRESULT ScriptedIO::QueryValue(const com::Variant& command, com::Variant* result) {
  if (auto hr = enter("QueryValue", true); com::failed(hr)) return hr;
  if (!result) return com::E_POINTER;
  // The command is written through this component, checked as WriteValue does, and only then is
  // the answer read in "K" format.
  if (auto hr = utils_->FormattedWrite(this, command); com::failed(hr)) return hr;
  if (auto hr = auto_check(); com::failed(hr)) return hr;
  return utils_->FormattedRead(this, result, "K");
}

com::HRESULT ScriptedIO::get_WriteObject(com::Ptr<io::IWrite>* writer) {
  // Getting a write object needs no session; the session is checked when it sends.
  if (auto hr = enter("WriteObject"); com::failed(hr)) return hr;
  if (!writer) return com::E_POINTER;
  auto object = com::make<WriteObject>();
  (void)object->putref_IO(this);
  *writer = object;
  return com::S_OK;
}

// --- IIOControl ----------------------------------------------------------------------

com::HRESULT ScriptedIO::WriteBytes(std::int32_t count, const com::Variant& data) {
  // The count is recorded, and the session and script are checked before the data is looked at.
  if (auto hr = enter("WriteBytes", true, std::to_string(count)); com::failed(hr)) return hr;
  if (count < 0) return report(com::IO_E_FAILED, "Negative Length is invalid.");
  // A zero count writes nothing and adds no write to the record.
  if (count == 0) return com::S_OK;
  const com::SafeArray* array = data.deref().array_if();
  // Only a byte array is accepted.
  if (!array || array->element_type() != com::VarType::UI1) return report(com::IO_E_FAILED, "WriteBytes needs a byte array.");
  auto bytes = array->span<std::uint8_t>();
  // A count above the array size writes the whole array; a smaller count writes only the first
  // count bytes.
  return record_write(std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), count)));
}

com::HRESULT ScriptedIO::get_WriteTerminator(std::int16_t* v) { return get("WriteTerminator", v, write_terminator_); }
com::HRESULT ScriptedIO::put_WriteTerminator(std::int16_t v) { return put("WriteTerminator", write_terminator_, v); }
// Always reports that attention is not asserted.
com::HRESULT ScriptedIO::get_AttentionStatus(com::VariantBool* v) { return get("AttentionStatus", v, com::VARIANT_FALSE); }
com::HRESULT ScriptedIO::get_AutoCheckErrors(com::VariantBool* v) { return get("AutoCheckErrors", v, auto_check_); }
com::HRESULT ScriptedIO::put_AutoCheckErrors(com::VariantBool v) { return put("AutoCheckErrors", auto_check_, v); }

// --- IIOGpib -------------------------------------------------------------------------

com::HRESULT ScriptedIO::get_BoardNumber(std::int16_t* v) { return get("BoardNumber", v, board_); }
com::HRESULT ScriptedIO::put_BoardNumber(std::int16_t v) { return put("BoardNumber", board_, v); }
com::HRESULT ScriptedIO::get_PrimaryAddress(std::int16_t* v) { return get("PrimaryAddress", v, primary_); }
com::HRESULT ScriptedIO::put_PrimaryAddress(std::int16_t v) { return put("PrimaryAddress", primary_, v); }
com::HRESULT ScriptedIO::get_SecondaryAddress(std::int16_t* v) { return get("SecondaryAddress", v, secondary_); }
com::HRESULT ScriptedIO::put_SecondaryAddress(std::int16_t v) { return put("SecondaryAddress", secondary_, v); }
com::HRESULT ScriptedIO::get_T1Delay(std::int32_t* v) { return get("T1Delay", v, t1_delay_); }
com::HRESULT ScriptedIO::put_T1Delay(std::int32_t v) { return put("T1Delay", t1_delay_, v); }
com::HRESULT ScriptedIO::get_RemoteStatus(com::VariantBool* v) { return get("RemoteStatus", v, remote_); }
com::HRESULT ScriptedIO::put_RemoteEnableState(com::VariantBool v) { return put("RemoteEnableState", remote_, v); }
com::HRESULT ScriptedIO::TriggerDevices(const com::Variant&) { return enter("TriggerDevices", true); }
// The SRQ masks and BusControl need no session; the other bus operations here do.
com::HRESULT ScriptedIO::DisableSrqEvents(std::int32_t mask) { return enter("DisableSrqEvents", false, std::to_string(mask)); }
com::HRESULT ScriptedIO::EnableSrqEvents(std::int32_t mask) { return enter("EnableSrqEvents", false, std::to_string(mask)); }
com::HRESULT ScriptedIO::FlushServiceRequests() { return enter("FlushServiceRequests", true); }
com::HRESULT ScriptedIO::BusControl(std::int32_t request, std::int32_t value) {
  return enter("BusControl", false, fmt::format("{},{}", request, value));
}
com::HRESULT ScriptedIO::BusStatus(std::int32_t request, std::int32_t* value) {
  if (auto hr = enter("BusStatus", true, std::to_string(request)); com::failed(hr)) return hr;
  if (!value) return com::E_POINTER;
  *value = 0;
  return com::S_OK;
}
com::HRESULT ScriptedIO::GoToLocal() { return enter("GoToLocal", true); }
com::HRESULT ScriptedIO::LocalLockout() { return enter("LocalLockout", true); }
com::HRESULT ScriptedIO::PassControl(std::int16_t address) { return enter("PassControl", true, std::to_string(address)); }
com::HRESULT ScriptedIO::RemoteEnable() { return enter("RemoteEnable", true); }
com::HRESULT ScriptedIO::SendCommandBytes(const com::Variant&) { return enter("SendCommandBytes", true); }
com::HRESULT ScriptedIO::Trigger() { return enter("Trigger", true); }

com::HRESULT ScriptedIO::ReadStatusByte(std::int16_t* status) {
  if (auto hr = enter("ReadStatusByte", true); com::failed(hr)) return hr;
  if (!status) return com::E_POINTER;
  *status = status_byte_;
  return com::S_OK;
}

com::HRESULT ScriptedIO::WaitForServiceRequest(std::int32_t timeout_ms, std::int16_t* status) {
  if (auto hr = enter("WaitForServiceRequest", true, std::to_string(timeout_ms)); com::failed(hr)) return hr;
  if (!status) return com::E_POINTER;
  *status = status_byte_;
  return com::S_OK;
}

// --- IInitialize -----------------------------------------------------------------------

com::HRESULT ScriptedIO::Close() {
  if (auto hr = enter("Close"); com::failed(hr)) return hr;
  // The log closes first, with its handle zeroed before the close.
  if (log_handle_) (void)utils_->LogClose(std::exchange(log_handle_, 0));
  // Only the session ends; the connection name, timeout and other properties keep their values.
  connected_ = false;
  return com::S_OK;
}

com::HRESULT ScriptedIO::GetProperties(com::Variant* properties) {
  if (auto hr = enter("GetProperties"); com::failed(hr)) return hr;
  if (!properties) return com::E_POINTER;
  // Listed in the order of io::kPersistedProperties, since column c pairs the c-th name with
  // values[c].
  const com::Variant values[] = {log_interface_, instance_name_, buffer_size_, read_terminator_, timeout_,
                                 write_terminator_, auto_check_, board_, primary_, secondary_, t1_delay_};
  const auto columns = static_cast<std::uint32_t>(io::kPersistedProperties.size());
  // A table of two rows, row 0 for the property names and row 1 for their values.
  auto table = com::SafeArray::create(com::VarType::Variant, {{0, 2}, {0, columns}});
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(columns); ++c) {
    (void)table->put({0, c}, com::Variant(io::kPersistedProperties[static_cast<std::size_t>(c)].name));
    (void)table->put({1, c}, values[c]);
  }
  *properties = com::Variant(std::move(table).value());
  return com::S_OK;
}

com::HRESULT ScriptedIO::Initialize() {
  if (auto hr = enter("Initialize"); com::failed(hr)) return hr;
  // A board of -1 means unset. A primary of -1 gives a name with the board alone.
  if (board_ < 0) return report(com::IO_E_FAILED, "Must set Board Number and Primary Address befor Initiailze is called.");
  // Board 0 with primary 7 gives "GPIB0::7", and board 0 with the primary unset gives "GPIB0".
  set_connected(primary_ < 0 ? fmt::format("GPIB{}", board_) : fmt::format("GPIB{}::{}", board_, primary_));
  return com::S_OK;
}

// Persistence is the real components' concern; tests of it use them.
com::HRESULT ScriptedIO::LoadProperties(com::IUnknown*) {
  // Recorded and open to scripted failure like any other call, then reported as not implemented.
  if (auto hr = enter("LoadProperties"); com::failed(hr)) return hr;
  return com::E_NOTIMPL;
}
com::HRESULT ScriptedIO::SaveProperties(com::IUnknown*) {
  if (auto hr = enter("SaveProperties"); com::failed(hr)) return hr;
  return com::E_NOTIMPL;
}

}  // namespace ioutils::testing
