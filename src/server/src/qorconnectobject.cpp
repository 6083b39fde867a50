/*
 * Holds one instrument connection: the I/O component io_, the installed commands table commands_,
 * and the identity expected of the instrument. CreateIO or put_IO loads a component, either by
 * ProgID through the factory or through an IOManager that picks by connection name.
 * ConnectInstrument then sends the identify query, checks the four fields against those specified,
 * and passes interface type, model and options to the commands table. The Send and Query overloads
 * write and read through io_, and CheckForDeviceErrors reads the event status when enabled. A
 * failed load or connect clears io_, so the next connect needs CreateIO again. Close and
 * CloseAndRelease undo these steps in reverse.
 */
#include "server/qorconnectobject.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/module.h"
#include "com/quoted_text.h"
#include "io/iinitialize.h"
#include "io/io_ids.h"
#include "io/iwrite.h"
#include "ioutils/block.h"
#include "ioutils/fields.h"
#include "ioutils/io_manager.h"
#include "server/commands47310.h"

namespace server {

namespace {

// Prefix of every context name, so each failure names this class and the member that failed.
constexpr std::string_view kClass = "CQorConnectObject::";

struct IdentityRow {
  std::string_view property;
  std::string_view mismatch;
};
// In the order of the "*IDN?" fields, which is also the order of verification.
constexpr std::array<IdentityRow, 4> kIdentity{{
    {"InstrumentManufacturer", "Instrument manufacturer failed to verify (Specified={}, Actual={})."},
    {"InstrumentModel", "Instrument model number failed to verify (Specified={}, Actual={})."},
    {"InstrumentSerialNumber", "Instrument serial number failed to verify (Specified={}, Actual={})."},
    {"InstrumentFirmwareVersion", "Instrument firmware version failed to verify (Specified={}, Actual={})."},
}};
// Indexes into the identity fields: 0 is the manufacturer, then model, serial number and firmware
// version.
constexpr std::size_t kModelField = 1;
constexpr std::size_t kFirmwareField = 3;
constexpr std::size_t kSerialField = 2;

struct DeviceErrorClass {
  std::int32_t bit;
  std::string_view line;
};
// Standard event status register bits that mean an error, in the order they are listed.
constexpr std::array<DeviceErrorClass, 4> kDeviceErrorClasses{{
    {0x20, "\nCommand Error"},
    {0x10, "\nExecution Error"},
    {0x08, "\nDependency Error"},
    {0x04, "\nQuery Error"},
}};

// For example, context("Close") gives "CQorConnectObject::Close".
std::string context(std::string_view operation) { return fmt::format("{}{}", kClass, operation); }

// An identity field without the line end that may close it; absent when nothing is left.
std::optional<std::string> identity_text(std::string_view field) {
  // An empty first line means the field is treated as absent, so it reads as unspecified rather
  // than as an empty text.
  const auto line = ioutils::first_line(field);
  if (line.empty()) return std::nullopt;
  return std::string(line);
}

}  // namespace

CQorConnectObject::ComponentFactory CQorConnectObject::RegistryComponentFactory() {
  // Creates the component named by a ProgID through the component registry; the result carries the
  // failure code when creation fails.
  return [](std::string_view prog_id) { return com::create<io::IIO>(prog_id); };
}

CQorConnectObject::CQorConnectObject(std::string source, ComponentFactory components)
    : error_(std::move(source)), components_(std::move(components)) {}

CQorConnectObject::~CQorConnectObject() {
  // A destructor cannot report, so a failure to close is dropped.
  if (io_) (void)CloseAndRelease();
}

// --- reporting --------------------------------------------------------------------

void CQorConnectObject::Raise(ResultVar& hr, com::HRESULT code, std::string_view message) {
  // The message is passed through resources_ for the user's language before it is raised with the
  // given code.
  hr.raise(error_, code, "{}", resources_.Message(message));
}

// Sets hr to code first, then reports the exception through error_ and throws HResultError with
// its result.
void CQorConnectObject::RaiseAbove(ResultVar& hr, com::HRESULT code, std::string_view message) {
  hr = code;
  throw HResultError(error_.ReportException(code, 0, "{}", resources_.Message(message)));
}

void CQorConnectObject::RequireIO(ResultVar& hr) {
  if (!io_) Raise(hr, com::E_UNEXPECTED, "There is no I/O component loaded.");
}

void CQorConnectObject::RequireCommands(ResultVar& hr) {
  if (!commands_) Raise(hr, com::E_UNEXPECTED, "There is not commands table installed.");
}

void CQorConnectObject::RequireConnection(ResultVar& hr) {
  if (!connected_) Raise(hr, com::E_UNEXPECTED, "There is no connection to an instrument.");
}

// Must not throw, since it runs inside catch handlers. Only the connection state is dropped here;
// connection_name_ and io_prog_id_ keep their values.
void CQorConnectObject::CleanUpInstrumentConnection() noexcept {
  connected_ = false;
  identity_ = {};
  io_.reset();
  // Options learnt from an instrument that is no longer connected must not outlive it.
  if (commands_) {
    try {
      commands_->ClearOptions();
    } catch (...) {
    }
  }
}

// --- creating and connecting ---------------------------------------------------------

// Without a ProgID any component will do, so the name alone decides.
bool CQorConnectObject::Reusable(const std::optional<std::string>& connection_name,
                                 const std::optional<std::string>& io_prog_id) {
  // Example: the same name and no ProgID means reusable. The same name with a different ProgID
  // forces a reload.
  if (connection_name != connection_name_) return false;
  return !io_prog_id || io_prog_id == io_prog_id_;
}

void CQorConnectObject::ReconnectLoaded(ResultVar& hr) {
  // A loaded but unconnected component is connected again with the stored name, or with an empty
  // text when there is none.
  if (connected_) return;
  hr = io_->Connect(com::Variant(connection_name_.value_or(std::string{})));
  if (com::failed(hr.value()))
    RaiseAbove(hr, hr.value(), "The attempt at reconnecting to the current address failed.");
}

void CQorConnectObject::LoadByProgID(const std::string& prog_id, ResultVar& hr) {
  // The factory's failure code is raised as it stands, with the ProgID quoted in the message.
  auto created = components_(prog_id);
  if (!created) RaiseAbove(hr, created.hr(), fmt::format("The I/O component {} could not be created.", com::QuotedText(prog_id)));
  hr = com::S_OK;
  io_ = std::move(created).value();
  auto ok = com::VARIANT_FALSE;
  hr.check(io_->CanConnect(*connection_name_, &ok));
  // CanConnect must accept the name before Connect is tried.
  if (!com::is_true(ok)) Raise(hr, hr.value(), "The specified connection name is unrecognized.");
  hr.check(io_->Connect(com::Variant(*connection_name_)));
}

void CQorConnectObject::LoadByManager(ResultVar& hr) {
  // The manager gets a copy of the default routes and this object's factory, so the components it
  // creates come from the same source.
  com::Ptr<io::QorIOManager> manager = com::make<ioutils::IOManager>(
      std::vector<ioutils::IORoute>(ioutils::default_io_routes().begin(), ioutils::default_io_routes().end()),
      components_);
  com::Ptr<io::IIO> created;
  hr.check(manager->CreateIO(*connection_name_, &created));
  // The manager is only needed to create the component and is released at once.
  manager.reset();
  io_ = std::move(created);
  std::string prog_id;
  hr.check(io_->get_ProgID(&prog_id));
  // The ProgID is read back from the component, so a later Reusable check compares against what
  // was actually loaded.
  io_prog_id_ = std::move(prog_id);
}

com::HRESULT CQorConnectObject::CreateIO(const std::optional<std::string>& connection_name,
                                         const std::optional<std::string>& io_prog_id) {
  return entry(error_, context("CreateIO"), Kind::method, [&](ResultVar& hr) {
    // A missing name is refused before the current component is touched.
    if (!connection_name) Raise(hr, com::E_UNEXPECTED, "There was no connection name specified.");
    if (io_ && Reusable(connection_name, io_prog_id)) return ReconnectLoaded(hr);
    // A component that cannot be reused is closed and released before the new one loads.
    if (io_) hr.check(CloseAndRelease());
    // An empty ProgID counts as none and sends the load through the manager.
    const bool by_prog_id = io_prog_id && !io_prog_id->empty();
    try {
      // The name must be stored first, because both load paths read *connection_name_.
      connection_name_ = connection_name;
      if (by_prog_id) io_prog_id_ = io_prog_id;
      if (by_prog_id) {
        LoadByProgID(*io_prog_id, hr);
      } else {
        LoadByManager(hr);
      }
      // The stored timeout is applied to the new component, so put_Timeout values survive a
      // reload.
      hr.check(io_->put_Timeout(timeout_));
    } catch (...) {
      // Any failure leaves nothing loaded, so the object never holds a half-set-up component.
      CleanUpInstrumentConnection();
      throw;
    }
  });
}

com::Ptr<io::IReadObject> CQorConnectObject::ReadReply(ResultVar& hr) {
  com::Ptr<io::IReadObject> reply;
  // A read that fails may still hand out what arrived; it is dropped with reply.
  hr.check(io_->get_ReadObject(&reply));
  // A success without a reply object is raised as E_POINTER.
  if (!reply) Raise(hr, com::E_POINTER, "The I/O component returned no response object.");
  return reply;
}

// Each alternative of the identify query is written, then read. A write failure raises at once
// through hr.check, while a failed or empty read moves on to the next alternative. If none reads,
// last_read is raised, which stays E_FAIL when no alternative was tried.
com::Ptr<io::IReadObject> CQorConnectObject::Identify(ResultVar& hr) {
  com::HRESULT last_read = com::E_FAIL;
  com::Ptr<io::IReadObject> reply;
  const bool read = try_alternatives(*commands_, cmd::Identify, Chain::query, [&](const std::string& command) {
    hr.check(io_->WriteValue(com::Variant(command)));
    com::Ptr<io::IReadObject> attempt;
    last_read = io_->get_ReadObject(&attempt);
    if (com::failed(last_read) || !attempt) return false;
    reply = std::move(attempt);
    return true;
  });
  if (!read) RaiseAbove(hr, last_read, "The attempted instrument connection failed.");
  // Clears the failed read codes of earlier alternatives.
  hr = com::S_OK;
  return reply;
}

CQorConnectObject::Identity CQorConnectObject::ReadIdentity(io::IReadObject& reply, ResultVar& hr) {
  com::Ptr<io::IFieldList> fields;
  hr.check(reply.get_FieldList(&fields));
  // TextFields mode splits the reply into its separate text fields.
  hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::TextFields)));
  Identity actual;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    com::Variant field;
    // A missing field raises that field's code, described through the whole reply.
    if (const auto code = fields->get_Field(static_cast<std::int32_t>(i), &field); com::failed(code)) {
      hr = code;
      RaiseAbove(hr, code, NotAnIdentity(reply));
    }
    auto text = field.to_text();
    hr.check(text.hr());
    actual[i] = identity_text(*text);
  }
  return actual;
}

// The field list's own text counts fields; this says which reply lacked them, in the
// user's terms.
std::string CQorConnectObject::NotAnIdentity(io::IReadObject& reply) {
  // When the reply value is not text, the message quotes an empty reply.
  com::Variant whole;
  std::string text;
  if (com::succeeded(reply.get_Value(&whole)))
    if (const auto* received = whole.deref().text_if()) text = *received;
  return fmt::format(
      "The instrument's identification reply {} does not have the four fields manufacturer, model, "
      "serial number and firmware version.",
      com::QuotedReply(text));
}

void CQorConnectObject::VerifyIdentity(const Identity& actual, ResultVar& hr) {
  for (std::size_t i = 0; i < kIdentity.size(); ++i) {
    // Only the fields set through the put_ properties are checked, and an equal actual field
    // passes.
    if (!identity_[i] || identity_[i] == actual[i]) continue;
    // The template comes from resources at run time, so it must be formatted with fmt::runtime.
    // Both values are escaped, and an absent actual field shows as empty.
    Raise(hr, hr.value(),
          fmt::format(fmt::runtime(resources_.Message(kIdentity[i].mismatch)),
                      com::EscapedText(*identity_[i], com::kQuotedTextChars),
                      com::EscapedText(actual[i].value_or(std::string{}), com::kQuotedTextChars)));
  }
}

void CQorConnectObject::ReadOptions(ResultVar& hr) {
  std::string command;
  try {
    // Asking the table for the options query raises when the table has none, and that is caught
    // here.
    command = commands_->Query(cmd::Options);
  } catch (const HResultError&) {
    // A table without an options query: the instrument's options stay unknown.
    com::clear_error_info();
    return;
  }
  hr.check(io_->WriteValue(com::Variant(command)));
  com::Ptr<io::IReadObject> reply;
  // A failed read and a missing reply both raise, with E_POINTER used when the read itself
  // succeeded.
  hr = io_->get_ReadObject(&reply);
  if (com::failed(hr.value()) || !reply)
    RaiseAbove(hr, com::failed(hr.value()) ? hr.value() : com::E_POINTER,
               "Failed to obtain the options string from the instrument.");
  com::Ptr<io::IFieldList> fields;
  hr.check(reply->get_FieldList(&fields));
  // Text mode reads the whole reply as one text, which SetOptions then parses.
  hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::Text)));
  com::Variant value;
  hr.check(fields->get_Value(&value));
  auto text = value.to_text();
  hr.check(text.hr());
  commands_->SetOptions(*text);
}

com::HRESULT CQorConnectObject::ConnectInstrument(std::string* model) {
  return entry(error_, context("ConnectInstrument"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, model);
    RequireIO(hr);
    RequireCommands(hr);
    try {
      // Identify, read and verify come before any state changes, so a mismatch leaves identity_ as
      // the user specified it.
      const Identity actual = ReadIdentity(*Identify(hr), hr);
      VerifyIdentity(actual, hr);
      // After this, identity_ holds the instrument's own values, and PutIdentity is refused until
      // the connection closes.
      identity_ = actual;
      connected_ = true;
      std::string interface_type;
      hr.check(io_->get_InterfaceType(&interface_type));
      // The interface type is recorded as an option before the options from the instrument arrive.
      commands_->AddOption(interface_type);
      const std::string connected_model = identity_[kModelField].value_or(std::string{});
      // The model must be set before IsSupportedModel is asked, and options are only queried from
      // supported models.
      commands_->SetModel(connected_model);
      if (commands_->IsSupportedModel()) ReadOptions(hr);
      *model = connected_model;
    } catch (...) {
      // A failed connect drops io_ along with the connection, so CreateIO must run again.
      CleanUpInstrumentConnection();
      throw;
    }
  });
}

com::HRESULT CQorConnectObject::Close() {
  return entry(error_, context("Close"), Kind::method, [&](ResultVar& hr) {
    // Without a connection nothing is closed, even when a component is loaded.
    if (!connected_) return;
    identity_ = {};
    if (commands_) commands_->ClearOptions();
    RequireIO(hr);
    com::Ptr<io::IInitialize> initializer;
    hr.check(io_->get_Initializer(&initializer));
    // connected_ is cleared only when the close succeeds; if it fails, identity_ and the options
    // are already gone.
    hr.check(initializer->Close());
    connected_ = false;
  });
}

com::HRESULT CQorConnectObject::CloseAndRelease() {
  return entry(error_, context("CloseAndRelease"), Kind::method, [&](ResultVar& hr) {
    // A close failure stops here and leaves io_ loaded.
    hr.check(Close());
    // With no component loaded, this raises E_UNEXPECTED.
    RequireIO(hr);
    io_.reset();
  });
}

// --- sends and queries -----------------------------------------------------------------

namespace {
// Without a component an exchange fails with E_FAIL, described by its own line alone.
[[noreturn]] void fail_without_component() {
  // Clears stale error info, so the only description left is that of the caller's own context.
  com::clear_error_info();
  throw HResultError(com::E_FAIL);
}
}  // namespace

void CQorConnectObject::WriteWithValue(std::string_view command, const com::Variant& value, ResultVar& hr) {
  if (!io_) fail_without_component();
  com::Ptr<io::IWrite> writer;
  hr.check(io_->get_WriteObject(&writer));
  // The command goes in at index 0 and the value as argument 1, then the write is sent with an
  // empty extra argument.
  hr.check(writer->SetCommand(std::string(command), 0));
  hr.check(writer->SetArgument(1, value));
  hr.check(writer->Write(com::Variant(std::string{})));
}

com::HRESULT CQorConnectObject::Send(std::string_view command, const com::Variant& value) {
  // The context shows the escaped command, so a failure names the text that was sent.
  return entry(error_, context(fmt::format("Send({},<Variant>)", com::EscapedText(command))), Kind::call,
               [&](ResultVar& hr) { WriteWithValue(command, value, hr); });
}

com::HRESULT CQorConnectObject::Send(std::string_view command, std::int32_t value) {
  return entry(error_, context(fmt::format("Send({},{})", com::EscapedText(command), value)), Kind::call,
               [&](ResultVar& hr) { WriteWithValue(command, com::Variant(value), hr); });
}

com::HRESULT CQorConnectObject::Send(std::string_view command) {
  return entry(error_, context(fmt::format("Send({})", com::EscapedText(command))), Kind::call, [&](ResultVar& hr) {
    if (!io_) fail_without_component();
    hr.check(io_->WriteValue(com::Variant(command)));
  });
}

com::Variant CQorConnectObject::Exchange(std::string_view command, ResultVar& hr) {
  if (!io_) fail_without_component();
  hr.check(io_->WriteValue(com::Variant(command)));
  // The reply is read at once after the write; a missing reply object raises E_POINTER.
  auto reply = ReadReply(hr);
  com::Variant value;
  hr.check(reply->get_Value(&value));
  return value;
}

template <class Out, class Convert>
com::HRESULT CQorConnectObject::QueryAs(std::string_view command, Out* value, std::string_view shown,
                                        Convert&& convert) {
  // The context shows what the out-parameter held on entry. Callers pass an empty or zero value
  // when the pointer is null, because require_out only checks it after the context is built.
  return entry(error_, context(fmt::format("Query({},{})", com::EscapedText(command), com::EscapedText(shown))), Kind::call, [&](ResultVar& hr) {
    require_out(error_, hr, value);
    *value = convert(Exchange(command, hr), hr);
  });
}

com::HRESULT CQorConnectObject::Query(std::string_view command, com::Variant* value) {
  return QueryAs(command, value, "<Variant>", [](com::Variant reply, ResultVar&) { return reply; });
}

com::HRESULT CQorConnectObject::Query(std::string_view command, std::string* value) {
  return QueryAs(command, value, value ? std::string_view(*value) : std::string_view{},
                 [](const com::Variant& reply, ResultVar& hr) {
                   auto text = reply.to_text();
                   hr.check(text.hr());
                   return std::move(text).value();
                 });
}

com::HRESULT CQorConnectObject::Query(std::string_view command, double* value) {
  return QueryAs(command, value, fmt::format("{:f}", value ? *value : 0.0), [&](const com::Variant& reply, ResultVar& hr) {
    // A text reply must begin with a number, or DISP_E_TYPEMISMATCH is raised with the reply
    // quoted. Any other type is converted by to_r8.
    if (const auto* text = reply.deref().text_if()) {
      const auto number = ioutils::leading_number(*text);
      if (!number) {
        hr = com::DISP_E_TYPEMISMATCH;
        error_.Raise(com::DISP_E_TYPEMISMATCH, "The reply {} does not start with a number.", com::QuotedReply(*text));
      }
      return *number;
    }
    auto number = reply.to_r8();
    hr.check(number.hr());
    return *number;
  });
}

com::HRESULT CQorConnectObject::Query(std::string_view command, std::int32_t* value) {
  return QueryAs(command, value, fmt::format("{}", value ? *value : 0), [](const com::Variant& reply, ResultVar& hr) {
    // A reply that is already a 32-bit integer is taken as it is; anything else goes through
    // to_i4.
    if (const auto* number = reply.get_if<std::int32_t>()) return *number;
    auto number = reply.to_i4();
    hr.check(number.hr());
    return *number;
  });
}

// --- the component ------------------------------------------------------------------

com::HRESULT CQorConnectObject::put_IO(com::IUnknown* io) {
  return entry(error_, context("put_IO"), Kind::method, [&](ResultVar& hr) {
    // Passing the component already held changes nothing; identity is compared through IUnknown,
    // so different interface pointers to one object count as the same.
    if (io_ && io && com::identity(io) == com::identity(io_.get())) return;
    // The old component is closed and released first, so the new one starts out unconnected in
    // this object's view.
    if (io_) hr.check(CloseAndRelease());
    // A null component only releases the old one.
    if (!io) return;
    com::Ptr<io::IIO> adopted;
    hr = com::query_interface(io, adopted);
    if (com::failed(hr.value())) Raise(hr, hr.value(), "There is no I/O component loaded.");
    io_ = std::move(adopted);
    std::string name, prog_id;
    hr.check(io_->get_ConnectionName(&name));
    hr.check(io_->get_ProgID(&prog_id));
    // The adopted component's name and ProgID become this object's, so a CreateIO with the same
    // name can reuse it.
    connection_name_ = std::move(name);
    io_prog_id_ = std::move(prog_id);
  });
}

com::HRESULT CQorConnectObject::get_IO(com::Ptr<com::IUnknown>* io) {
  return entry(error_, context("get_IO"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, io);
    *io = com::Ptr<com::IUnknown>(io_.get());
  });
}

com::HRESULT CQorConnectObject::get_ReadObject(com::Ptr<io::IReadObject>* reply) {
  return entry(error_, context("get_ReadObject"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, reply);
    RequireIO(hr);
    *reply = ReadReply(hr);
  });
}

com::HRESULT CQorConnectObject::get_ReadObject(com::Ptr<io::IFieldList>* fields) {
  return entry(error_, context("get_ReadObject"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, fields);
    RequireIO(hr);
    com::Ptr<io::IFieldList> list;
    hr.check(ReadReply(hr)->get_FieldList(&list));
    *fields = std::move(list);
  });
}

com::HRESULT CQorConnectObject::get_IOProgID(std::string* prog_id) {
  return entry(error_, context("get_IOProgID"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, prog_id);
    RequireIO(hr);
    std::string current;
    hr.check(io_->get_ProgID(&current));
    // Refreshes the stored ProgID with the component's current one.
    io_prog_id_ = current;
    *prog_id = std::move(current);
  });
}

com::HRESULT CQorConnectObject::get_ConnectionName(std::string* name) {
  return entry(error_, context("get_ConnectionName"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, name);
    *name = connection_name_.value_or(std::string{});
  });
}

com::HRESULT CQorConnectObject::get_ConnectedStatus(com::VariantBool* connected) {
  return entry(error_, context("get_ConnectedStatus"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, connected);
    *connected = com::to_variant_bool(connected_);
  });
}

com::HRESULT CQorConnectObject::get_ConnectedModel(std::string* model) {
  return entry(error_, context("get_ConnectedModel"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, model);
    *model = connected_ && commands_ ? commands_->CurrentModelName() : std::string{};
  });
}

com::HRESULT CQorConnectObject::get_DetectDeviceErrors(com::VariantBool* on) {
  return entry(error_, context("get_DetectDeviceErrors"), Kind::property, [&](ResultVar& hr) {
    require_out(error_, hr, on);
    *on = com::to_variant_bool(detect_device_errors_);
  });
}

com::HRESULT CQorConnectObject::put_DetectDeviceErrors(com::VariantBool on) {
  return entry(error_, context("put_DetectDeviceErrors"), Kind::property,
               [&](ResultVar&) { detect_device_errors_ = com::is_true(on); });
}

com::HRESULT CQorConnectObject::get_Timeout(std::int32_t* ms) {
  return entry(error_, context("get_Timeout"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, ms);
    RequireIO(hr);
    std::int32_t current = 0;
    hr.check(io_->get_Timeout(&current));
    // While a long exchange has it extended, the component's value is not the one to keep.
    if (!timeout_extended_) timeout_ = current;
    *ms = current;
  });
}

com::HRESULT CQorConnectObject::put_Timeout(std::int32_t ms) {
  return entry(error_, context("put_Timeout"), Kind::method, [&](ResultVar& hr) {
    RequireIO(hr);
    // A negative timeout is refused before anything is stored.
    if (ms < 0) Raise(hr, com::E_UNEXPECTED, "The specified timeout is less than zero.");
    timeout_ = ms;
    hr.check(io_->put_Timeout(ms));
  });
}

void CQorConnectObject::ExtendTimeout(std::int32_t extra) {
  in_context(error_, context("ExtendTimeout"), [&] {
    if (io_) {
      // Saturates: a huge extension means "as long as possible", never a wrapped negative.
      const auto wanted = std::clamp<std::int64_t>(std::int64_t{timeout_} + extra, 0,
                                                   std::numeric_limits<std::int32_t>::max());
      if (const auto hr = io_->put_Timeout(static_cast<std::int32_t>(wanted)); com::failed(hr)) throw HResultError(hr);
    }
    // The flag is set even without a component, so RestoreTimeout still runs once.
    timeout_extended_ = true;
  });
}

com::HRESULT CQorConnectObject::RestoreTimeout() noexcept {
  if (!timeout_extended_) return com::S_OK;
  // The flag is cleared before the put, so a failed restore is not tried again.
  timeout_extended_ = false;
  return io_ ? io_->put_Timeout(timeout_) : com::S_OK;
}

// --- identity and options ------------------------------------------------------------

com::HRESULT CQorConnectObject::GetIdentity(std::size_t field, std::string* text) {
  // field indexes both kIdentity and identity_, so callers pass one of the four field constants.
  return entry(error_, context(fmt::format("get_{}", kIdentity[field].property)), Kind::method,
               [&](ResultVar& hr) {
                 require_out(error_, hr, text);
                 *text = identity_[field].value_or(std::string{});
               });
}

com::HRESULT CQorConnectObject::PutIdentity(std::size_t field, const std::optional<std::string>& text) {
  return entry(error_, context(fmt::format("put_{}", kIdentity[field].property)), Kind::method,
               [&](ResultVar& hr) {
                 if (connected_)
                   Raise(hr, com::E_UNEXPECTED, "This method is illegal when server is already connected to an instrument.");
                 // An empty text asks for nothing to be verified.
                 identity_[field] = text && !text->empty() ? text : std::nullopt;
               });
}

com::HRESULT CQorConnectObject::get_InstrumentManufacturer(std::string* text) { return GetIdentity(0, text); }
com::HRESULT CQorConnectObject::put_InstrumentManufacturer(const std::optional<std::string>& text) {
  return PutIdentity(0, text);
}
com::HRESULT CQorConnectObject::get_InstrumentModel(std::string* text) { return GetIdentity(kModelField, text); }
com::HRESULT CQorConnectObject::put_InstrumentModel(const std::optional<std::string>& text) {
  return PutIdentity(kModelField, text);
}
com::HRESULT CQorConnectObject::get_InstrumentSerialNumber(std::string* text) { return GetIdentity(kSerialField, text); }
com::HRESULT CQorConnectObject::put_InstrumentSerialNumber(const std::optional<std::string>& text) {
  return PutIdentity(kSerialField, text);
}
com::HRESULT CQorConnectObject::get_InstrumentFirmwareVersion(std::string* text) {
  return GetIdentity(kFirmwareField, text);
}
com::HRESULT CQorConnectObject::put_InstrumentFirmwareVersion(const std::optional<std::string>& text) {
  return PutIdentity(kFirmwareField, text);
}

com::HRESULT CQorConnectObject::get_InstrumentOptions(com::Variant* options) {
  return entry(error_, context("get_InstrumentOptions"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, options);
    RequireConnection(hr);
    RequireCommands(hr);
    const auto installed = commands_->InstalledOptions();
    // Each installed option becomes one element of a one-dimensional BSTR array of the same
    // length.
    auto array = com::SafeArray::vector(com::VarType::Bstr, static_cast<std::uint32_t>(installed.size()));
    std::ranges::copy(installed, array.span<std::string>().begin());
    *options = com::Variant(std::move(array));
  });
}

com::HRESULT CQorConnectObject::VerifyOption(std::string_view keyword, com::VariantBool* present) {
  return entry(error_, context("VerifyOption"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, present);
    RequireCommands(hr);
    RequireConnection(hr);
    *present = com::to_variant_bool(commands_->HasOption(keyword));
  });
}

com::HRESULT CQorConnectObject::VerifyDevice(const std::optional<std::string>& model,
                                             const std::optional<std::string>& firmware_version,
                                             const std::optional<std::string>& serial_number,
                                             com::VariantBool* matches) {
  return entry(error_, context("VerifyDevice"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, matches);
    RequireCommands(hr);
    RequireConnection(hr);
    auto differs = [&](const std::optional<std::string>& wanted, std::size_t field) {
      // An argument left absent matches any value.
      return wanted && *wanted != identity_[field].value_or(std::string{});
    };
    // With no model given, the device matches only when the commands table supports the connected
    // model.
    const bool model_ok = model ? !differs(model, kModelField) : commands_->IsSupportedModel();
    *matches = com::to_variant_bool(model_ok && !differs(firmware_version, kFirmwareField) &&
                                    !differs(serial_number, kSerialField));
  });
}

bool CQorConnectObject::IsDefiniteLengthBlock(const com::Variant& value) noexcept {
  const auto* array = value.deref().array_if();
  // True only for a one-dimensional byte array that parses as a block; every other value gives
  // false.
  if (!array || array->dims() != 1 || array->element_type() != com::VarType::UI1) return false;
  return ioutils::parse_block(array->span<std::uint8_t>()).ok();
}

// --- the instrument's error state ------------------------------------------------------

void CQorConnectObject::CheckForDeviceErrors() {
  if (!detect_device_errors_) return;
  // The status is read through this object's own Query, and any failure there is thrown again.
  const std::int32_t status = in_context(error_, context("CheckForDeviceErrors"), [&] {
    ResultVar hr;
    RequireCommands(hr);
    std::int32_t value = 0;
    if (const auto code = Query(commands_->Query(cmd::EventStatus), &value); com::failed(code))
      throw HResultError(code);
    return value;
  });
  std::string text(resources_.Message("Instrument Errors:  The following device errors were detected:"));
  bool any = false;
  for (const auto& error_class : kDeviceErrorClasses) {
    if ((status & error_class.bit) == 0) continue;
    text += resources_.Message(error_class.line);
    any = true;
  }
  // Example: a status of 0x30 raises E_FAIL listing Command Error, then Execution Error. A status
  // with no error bits returns quietly.
  if (any) throw HResultError(error_.ReportException(com::E_FAIL, 0, "{}", text));
}

com::HRESULT CQorConnectObject::QueryInstrumentError(std::int32_t* number, std::string* message) {
  return entry(error_, context("QueryInstrumentError"), Kind::method, [&](ResultVar& hr) {
    require_out(error_, hr, number);
    require_out(error_, hr, message);
    RequireConnection(hr);
    RequireCommands(hr);
    // The error queue query goes through Send, so it carries its own context on failure.
    hr.check(Send(commands_->Query(cmd::ErrorQueue)));
    std::int32_t code = 0;
    std::string text;
    {
      com::Ptr<io::IFieldList> fields;
      hr.check(ReadReply(hr)->get_FieldList(&fields));
      hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::TextFields)));
      std::int32_t count = 0;
      hr.check(fields->get_Count(&count));
      // A reply with no fields raises.
      if (count <= 0) Raise(hr, hr.value(), "The instrument's error queue reply is empty.");
      com::Variant field;
      hr.check(fields->get_Field(0, &field));
      // The first field must convert to a 32-bit error number.
      auto converted = field.to_i4();
      hr.check(converted.hr());
      code = *converted;
      // Only the usual "number,message" form has a message the server can trust.
      if (count == 2) {
        hr.check(fields->get_Field(1, &field));
        auto converted_text = field.to_text();
        hr.check(converted_text.hr());
        text = std::move(converted_text).value();
      }
    }
    // A device error found here raises before any output is written, so callers see either both
    // values or none.
    CheckForDeviceErrors();
    *number = code;
    *message = std::move(text);
  });
}

}  // namespace server
