/*
 * Gives the core's helpers a shared set of I/O steps over the connection, the command tables,
 * keywords, ranges and error object. Send, Text, Number and Integer forward one command to the
 * connection and check the code in hr. FirstField and ReplyValue read the connection's read
 * object, the first after sending a command and the second without sending anything. Model changes
 * reach only the keywords and ranges.
 */
#include "server/coreparts47310.h"

#include "com/errorinfo.h"
#include "io/ireadobject.h"
#include "ioutils/fields.h"

namespace server {

void CoreParts47310::Send(std::string_view command, ResultVar& hr) { hr.check(connection.Send(command)); }

std::string CoreParts47310::Text(std::string_view command, ResultVar& hr) {
  std::string text;
  hr.check(connection.Query(command, &text));
  return text;
}

double CoreParts47310::Number(std::string_view command, ResultVar& hr) {
  double value = 0;
  hr.check(connection.Query(command, &value));
  return value;
}

std::int32_t CoreParts47310::Integer(std::string_view command, ResultVar& hr) {
  std::int32_t value = 0;
  hr.check(connection.Query(command, &value));
  return value;
}

// Sends the command, then returns the reply's first field (index 0) as text; a field that cannot
// become text fails through hr.
std::string CoreParts47310::FirstField(std::string_view command, ResultVar& hr) {
  Send(command, hr);
  com::Ptr<io::IFieldList> fields;
  hr.check(connection.get_ReadObject(&fields));
  com::Variant field;
  hr.check(fields->get_Field(0, &field));
  auto text = field.to_text();
  hr.check(text.hr());
  return std::move(text).value();
}

// Sends nothing, so it reads the reply to whatever was last sent; the mode is set on the field
// list before the value is taken.
com::Variant CoreParts47310::ReplyValue(io::FieldMode mode, ResultVar& hr) {
  com::Ptr<io::IFieldList> fields;
  hr.check(connection.get_ReadObject(&fields));
  hr.check(fields->put_Mode(static_cast<std::int32_t>(mode)));
  com::Variant value;
  hr.check(fields->get_Value(&value));
  return value;
}

void CoreParts47310::SetModel(std::string_view model) {
  keywords.SetModel(model);
  ranges.SetModel(model);
}

void CoreParts47310::RequireChannel(std::int32_t channel) {
  // A channel outside the ranges raises E_FAIL with a message naming the _ANALOGCHANNELS
  // enumeration.
  if (!ranges.CheckRange(AnalogChannels{channel}))
    error.Raise(com::E_FAIL, "The enumeration value {} is not recognized as a member of the {} enumeration.", channel,
                "_ANALOGCHANNELS");
}

bool CoreParts47310::ModulePresent(std::int32_t number, ResultVar& hr) {
  const auto reply = Text(commands.Query(cmd::ModuleModel, ModuleKeyword(number)), hr);
  // Only the first line of the reply is compared, so text after the first line does not change the
  // answer.
  return ioutils::first_line(reply) != "Not Present";
}

// Error info is cleared first so that stale information does not describe this failure, then
// E_FAIL is thrown.
void FailMissingValue() {
  com::clear_error_info();
  throw HResultError(com::E_FAIL);
}

}  // namespace server
