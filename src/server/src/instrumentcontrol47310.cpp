/*
 * Implements the instrument's core control entry points: connecting, sending panel and state
 * commands, reading and writing setup blocks, self test and fixed component texts. Nearly every
 * method runs its body through entry with a context name, so a thrown failure becomes a reported
 * HRESULT. Most bodies keep the same order: require a connection, send or query through parts_,
 * check for device errors, and only then write the out value. Connect and PutIO learn the model
 * through AdoptModel, while range checking and the instance name are plain fields set without
 * entry.
 */
#include "server/instrumentcontrol47310.h"

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "com/registration.h"
#include "com/registry.h"
#include "io/iio.h"
#include "io/io_ids.h"
#include "io/ireadobject.h"
#include "server/extendedtimeout.h"
#include "server/keywords47310.h"

namespace server {
namespace {

constexpr std::int32_t kPanelLock = 34;  // no text in the table: the panel lock always fails
constexpr auto kCore47310Class = com::Guid::literal("{F38946FB-4DDF-11D4-B0F3-0050DAC92304}");

// The connection's I/O component with its byte and clear operations.
com::Ptr<io::IIOControl> component(CQorConnectObject& connection, ResultVar& hr) {
  // Fetches the connection's I/O object and asks it for IIOControl; a null I/O object is checked
  // as E_NOINTERFACE instead of being queried.
  com::Ptr<com::IUnknown> io;
  hr.check(connection.get_IO(&io));
  com::Ptr<io::IIOControl> control;
  hr.check(io ? io->QueryInterface(io::IIOControl::iid, control.put_void()) : com::E_NOINTERFACE);
  return control;
}

}  // namespace

// Reads the model name while connecting, hands it to SetModel, then checks the device for errors
// the connect left behind.
void InstrumentControl47310::AdoptModel(ResultVar& hr) {
  std::string model;
  hr.check(parts_.connection.ConnectInstrument(&model));
  parts_.SetModel(model);
  parts_.connection.CheckForDeviceErrors();
}

com::HRESULT InstrumentControl47310::Connect(const std::optional<std::string>& connection_name,
                                             const std::optional<std::string>& io_prog_id) {
  return entry(parts_.error, "CCore47310::Connect", Kind::method, [&](ResultVar& hr) {
    // Any failure after CreateIO starts, including one in AdoptModel, tears the half-made
    // connection down before the exception goes on to entry; the catch reports nothing itself.
    try {
      hr.check(parts_.connection.CreateIO(connection_name, io_prog_id));
      AdoptModel(hr);
    } catch (...) {
      parts_.connection.CleanUpInstrumentConnection();
      throw;
    }
  });
}

com::HRESULT InstrumentControl47310::PutIO(com::IUnknown* io) {
  return entry(parts_.error, "CCore47310::put_IO", Kind::method, [&](ResultVar& hr) {
    hr.check(parts_.connection.put_IO(io));
    // Setting a null I/O component skips AdoptModel, so no model is read; a non-null one is
    // treated like a fresh connection and its model adopted.
    if (io) AdoptModel(hr);
  });
}

com::HRESULT InstrumentControl47310::Run(const PanelAction& row) {
  // Sends the row's command with no argument; row.context names the entry point in error reports.
  return entry(parts_.error, row.context, Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    parts_.Send(parts_.commands.Command(row.id), hr);
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT InstrumentControl47310::Run(const StateAction& row, std::int32_t state) {
  return entry(parts_.error, row.context, Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    // With range checking on, a state number the ranges reject is refused before anything is sent;
    // with it off, the number goes to the instrument unchecked.
    if (range_checking_ && !parts_.ranges.CheckRange(StateNumber{state}))
      hr.raise(parts_.error, com::E_UNEXPECTED,
               "The StateNumber ({}) is not valid for the currently connected instrument.", state);
    // The state follows the command after one space, e.g. state 5 gives "<command> 5".
    parts_.Send(fmt::format("{} {}", parts_.commands.Command(row.id), state), hr);
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT InstrumentControl47310::ClearDevice() {
  return entry(parts_.error, "CCore47310::ClearDevice", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    // Calls Clear on the I/O component itself instead of sending a command through parts_.
    hr.check(component(parts_.connection, hr)->Clear());
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT InstrumentControl47310::GetPanelLock(com::VariantBool* locked) {
  return entry(parts_.error, "CCore47310::get_PanelLock", Kind::property, [&](ResultVar& hr) {
    require_out(parts_.error, hr, locked);
    parts_.connection.RequireConnection(hr);
    const bool on = CKeywords47310::ParseOnOff(parts_.Text(parts_.commands.Query(kPanelLock), hr));
    // The out value is written only after the device error check, so any failure leaves *locked
    // unchanged.
    parts_.connection.CheckForDeviceErrors();
    *locked = com::to_variant_bool(on);
  });
}

com::HRESULT InstrumentControl47310::PutPanelLock(com::VariantBool locked) {
  return entry(parts_.error, "CCore47310::put_PanelLock", Kind::property, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    // Sends the command, a space and the on/off keyword; any VariantBool other than VARIANT_TRUE
    // counts as unlocked.
    parts_.Send(fmt::format("{} {}", parts_.commands.Command(kPanelLock),
                            CKeywords47310::OnOffKeyword(locked == com::VARIANT_TRUE)),
                hr);
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT InstrumentControl47310::GetRangeChecking(com::VariantBool* on) {
  // Reads the local flag only; no connection is needed.
  return entry(parts_.error, "CCore47310::get_RangeChecking", Kind::property, [&](ResultVar& hr) {
    require_out(parts_.error, hr, on);
    *on = com::to_variant_bool(range_checking_);
  });
}

// Runs outside entry and cannot fail; any value other than VARIANT_TRUE, including other nonzero
// values, switches range checking off.
com::HRESULT InstrumentControl47310::PutRangeChecking(com::VariantBool on) {
  range_checking_ = on == com::VARIANT_TRUE;
  return com::S_OK;
}

com::HRESULT InstrumentControl47310::ReadStateData(com::Variant* block) {
  return entry(parts_.error, "CCore47310::ReadStateData", Kind::method, [&](ResultVar& hr) {
    require_out(parts_.error, hr, block);
    parts_.connection.RequireConnection(hr);
    // The longer timeout lives until the body ends, covering both the query and the block read.
    ExtendedTimeout longer(parts_.connection, kSetupTimeout);
    parts_.Send(parts_.commands.Query(cmd::SetupData), hr);
    com::Variant read = parts_.ReplyValue(io::FieldMode::Block, hr);
    // A reply that is not an IEEE definite-length block is refused before it reaches the caller.
    if (!CQorConnectObject::IsDefiniteLengthBlock(read))
      hr.raise(parts_.error, com::E_UNEXPECTED, "Detected corrupt IEEE definite block.");
    parts_.connection.CheckForDeviceErrors();
    *block = std::move(read);
  });
}

com::HRESULT InstrumentControl47310::WriteStateData(const com::Variant& block) {
  return entry(parts_.error, "CCore47310::WriteStateData", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    // The block is checked before any byte is sent, so a malformed block is refused without
    // touching the instrument.
    if (!CQorConnectObject::IsDefiniteLengthBlock(block))
      hr.raise(parts_.error, com::E_UNEXPECTED, "Detected corrupt IEEE definite block.");
    // The command and the block go out as one write, without a separator between them.
    const std::string command = parts_.commands.Command(cmd::SetupData);
    const auto data = block.deref().array_if()->span<std::uint8_t>();
    // The command bytes come first and the block's bytes follow, e.g. a 10-byte command and a
    // 100-byte block give one 110-byte write.
    std::vector<std::uint8_t> bytes(command.begin(), command.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The longer timeout starts only after the bytes are built and covers the write, the settle
    // wait and the error check.
    ExtendedTimeout longer(parts_.connection, kSetupTimeout);
    hr.check(component(parts_.connection, hr)->WriteBytes(static_cast<std::int32_t>(bytes.size()), com::Variant(com::SafeArray::bytes(bytes))));
    // Waits kSetupSettleMs after the write before asking the device for errors.
    std::this_thread::sleep_for(std::chrono::milliseconds(kSetupSettleMs));
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT InstrumentControl47310::SelfTest(std::int32_t* result, std::string* message) {
  // Sends the self-test command under a longer timeout and reads the reply as fields: field 0 must
  // convert to a 32-bit integer and field 1, when present, to text. *result is required, but
  // message may be null, in which case the text is read and dropped.
  return entry(parts_.error, "CCore47310::SelfTest", Kind::method, [&](ResultVar& hr) {
    require_out(parts_.error, hr, result);
    parts_.connection.RequireConnection(hr);
    ExtendedTimeout longer(parts_.connection, kSelfTestTimeout);
    parts_.Send(parts_.commands.Command(cmd::SelfTest), hr);
    com::Ptr<io::IFieldList> fields;
    hr.check(parts_.connection.get_ReadObject(&fields));
    // Switches the read object to field mode before counting, so the count and fields below are
    // read in that mode.
    hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::Fields)));
    std::int32_t count = 0;
    hr.check(fields->get_Count(&count));
    com::Variant field;
    hr.check(fields->get_Field(0, &field));
    auto number = field.to_i4();
    hr.check(number.hr());
    std::string text;
    // A one-field reply leaves the message empty.
    if (count >= 2) {
      hr.check(fields->get_Field(1, &field));
      auto converted = field.to_text();
      hr.check(converted.hr());
      text = std::move(converted).value();
    }
    parts_.connection.CheckForDeviceErrors();
    *result = number.value();
    if (message) *message = std::move(text);
  });
}

com::HRESULT InstrumentControl47310::SupportedModels(com::Variant* models) {
  // Copies the command table's model names into a BSTR SafeArray sized to match; an empty list
  // gives an empty array.
  return entry(parts_.error, "CCore47310::SupportedModels", Kind::method, [&](ResultVar& hr) {
    require_out(parts_.error, hr, models);
    const auto names = parts_.commands.SupportedModels();
    auto array = com::SafeArray::vector(com::VarType::Bstr, static_cast<std::uint32_t>(names.size()));
    std::copy(names.begin(), names.end(), array.span<std::string>().begin());
    *models = com::Variant(std::move(array));
  });
}

// Shared body for fixed texts: it only checks the out pointer and copies value, with context
// naming the property in reports.
com::HRESULT InstrumentControl47310::Constant(std::string_view context, std::string_view value, std::string* text) {
  return entry(parts_.error, context, Kind::property, [&](ResultVar& hr) {
    require_out(parts_.error, hr, text);
    *text = value;
  });
}

com::HRESULT InstrumentControl47310::ComponentDescription(std::string* text) {
  return Constant("CCore47310::ComponentDescription", kDescription, text);
}
com::HRESULT InstrumentControl47310::ComponentManufacturer(std::string* text) {
  return Constant("CCore47310::ComponentManufacturer", kManufacturer, text);
}
com::HRESULT InstrumentControl47310::ComponentVersion(std::string* text) {
  return Constant("CCore47310::ComponentVersion", kVersion, text);
}

com::HRESULT InstrumentControl47310::ComponentProgID(std::string* text) {
  return entry(parts_.error, "CCore47310::ComponentProgID", Kind::property, [&](ResultVar& hr) {
    require_out(parts_.error, hr, text);
    // Reads the registry and looks up kCore47310Class, returning the ProgID registered for it; a
    // failed read or a missing class fails the property.
    auto root = com::registry::read();
    hr.check(root.hr());
    auto found = com::find_class(root.value(), kCore47310Class);
    hr.check(found.hr());
    *text = found->prog_id;
  });
}

com::HRESULT InstrumentControl47310::GetInstanceName(std::string* name) {
  // An unset instance name reads back as an empty string.
  return Constant("CCore47310::get_InstanceName", instance_name_.value_or(std::string{}), name);
}

com::HRESULT InstrumentControl47310::PutInstanceName(const std::optional<std::string>& name) {
  // Stores the name as given, nullopt included, without entry and without failing.
  instance_name_ = name;
  return com::S_OK;
}

}  // namespace server
