/*
 * Implements formatted writes and reads over an I/O component, plus a set of exchange logs reached
 * by integer handles. FormattedWrite formats a variant with format_value and sends the bytes
 * through the component's IIOControl. FormattedRead copies the text of the component's read object
 * into a shared byte buffer and converts it with the function picked by a one-letter format from
 * kReadFormats. The block formats go through a FieldList in the matching mode. Logs live in logs_,
 * keyed by handles taken from next_handle_.
 */
#include "ioutils/utils_object.h"

#include <array>
#include <cctype>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "com/quoted_text.h"
#include "io/ireadobject.h"
#include "ioutils/block.h"
#include "ioutils/fields.h"
#include "ioutils/field_list.h"
#include "ioutils/value_format.h"
#include "report.h"

namespace ioutils {
namespace {

com::HRESULT fail(com::HRESULT hr, std::string text) { return report(hr, std::move(text), io::IID_QorUtilsObject); }

using Reply = std::shared_ptr<const Bytes>;

std::string_view text_of(const Bytes& reply) {
  // The line end is trimmed so that numbers and text never carry a trailing "\r\n".
  return trim_line_end({reinterpret_cast<const char*>(reply.data()), reply.size()});
}

// The field list's block modes do the unpacking, so that both paths agree on every reply.
com::HRESULT block_mode(const Reply& reply, io::FieldMode mode, com::Variant* result) {
  auto list = com::make<FieldList>(reply);
  (void)list->put_Mode(static_cast<std::int32_t>(mode));
  return list->get_Value(result);
}

com::HRESULT as_text(const Reply& reply, com::Variant* result) {
  *result = com::Variant(std::string(text_of(*reply)));
  return com::S_OK;
}

com::HRESULT as_double(const Reply& reply, com::Variant* result) {
  auto number = com::parse_number(text_of(*reply));
  if (!number) return fail(com::DISP_E_TYPEMISMATCH, fmt::format("The reply {} is not a number.", com::QuotedReply(text_of(*reply))));
  *result = com::Variant(*number);
  return com::S_OK;
}

com::HRESULT as_long(const Reply& reply, com::Variant* result) {
  // Converting through a Variant applies its integer rules, and the conversion's own failure code
  // is passed on.
  auto number = com::Variant(std::string(text_of(*reply))).to_i4();
  if (!number) return fail(number.hr(), fmt::format("The reply {} is not a 32-bit integer.", com::QuotedReply(text_of(*reply))));
  *result = com::Variant(*number);
  return com::S_OK;
}

com::HRESULT as_bytes(const Reply& reply, com::Variant* result) { return block_mode(reply, io::FieldMode::BlockData, result); }
com::HRESULT as_words(const Reply& reply, com::Variant* result) { return block_mode(reply, io::FieldMode::WordBlock, result); }

com::HRESULT automatic(const Reply& reply, com::Variant* result) {
  // The order decides ambiguous replies. A reply that is a valid block becomes bytes, a leading
  // number becomes a double, and anything else, such as "ON\n", becomes text.
  if (parse_reply_block(*reply).ok()) return as_bytes(reply, result);
  if (com::parse_number(text_of(*reply)).ok()) return as_double(reply, result);
  return as_text(reply, result);
}

struct ReadFormat {
  char letter;
  com::HRESULT (*convert)(const Reply&, com::Variant*);
};
constexpr std::array<ReadFormat, 6> kReadFormats{{
    {'K', automatic},
    {'S', as_text},
    {'D', as_double},
    {'L', as_long},
    {'B', as_bytes},
    {'W', as_words},
}};

const ReadFormat* find_format(std::string_view format) {
  // An empty format means 'K', and letters match case-insensitively, so "d" picks D. Any format
  // longer than one character, such as "DD", is rejected.
  const char letter = format.empty() ? 'K' : static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
  if (format.size() > 1) return nullptr;
  for (const auto& f : kReadFormats)
    if (f.letter == letter) return &f;
  return nullptr;
}

// The bytes of a read object: its value is the response text, byte for byte.
com::HRESULT reply_of(io::IReadObject& read, Reply* reply) {
  com::Variant value;
  if (auto hr = read.get_Value(&value); com::failed(hr)) return hr;
  const std::string* text = value.text_if();
  if (!text) return fail(com::IO_E_FAILED, "The read object holds no response text.");
  *reply = std::make_shared<const Bytes>(text->begin(), text->end());
  return com::S_OK;
}

}  // namespace

com::HRESULT UtilsObject::FormattedWrite(io::IIO* io, const com::Variant& value) {
  if (!io) return com::E_POINTER;
  std::string why;
  auto bytes = format_value(value, &why);
  if (!bytes) return fail(bytes.hr(), why);
  // WriteBytes takes a 32-bit count, so longer messages are refused before sending.
  if (bytes->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fail(com::E_INVALIDARG, "The value is too long to send.");
  auto control = com::Ptr<io::IIO>(io).query<io::IIOControl>();
  if (!control) return fail(com::E_NOINTERFACE, "The I/O component offers no byte-level write.");
  return control->WriteBytes(static_cast<std::int32_t>(bytes->size()), com::Variant(com::SafeArray::bytes(*bytes)));
}

com::HRESULT UtilsObject::FormattedRead(io::IIO* io, com::Variant* result, const std::string& format) {
  if (!io || !result) return com::E_POINTER;
  const ReadFormat* f = find_format(format);
  if (!f) return fail(com::E_INVALIDARG, fmt::format("The read format \"{}\" is not supported.", format));
  com::Ptr<io::IReadObject> read;
  if (auto hr = io->get_ReadObject(&read); com::failed(hr)) return hr;
  if (!read) return fail(com::IO_E_FAILED, "The I/O component handed out no read object.");
  Reply reply;
  if (auto hr = reply_of(*read, &reply); com::failed(hr)) return hr;
  com::Variant converted;
  // *result is written only after the conversion succeeds.
  if (auto hr = f->convert(reply, &converted); com::failed(hr)) return hr;
  *result = std::move(converted);
  return com::S_OK;
}

com::HRESULT UtilsObject::LogOpen(io::IIO* io, const std::string& instance_name, std::int32_t* handle) {
  if (!handle) return com::E_POINTER;
  std::string why;
  auto log = ExchangeLog::open(instance_name, &why);
  if (!log) return fail(log.hr(), why);
  std::string connection;
  // The connection name is noted only when an io is given and the call succeeds; failing to get it
  // does not fail LogOpen.
  if (io && com::succeeded(io->get_ConnectionName(&connection))) (*log)->note("connection " + connection);
  *handle = next_handle_++;
  logs_[*handle] = std::move(log).value();
  return com::S_OK;
}

com::HRESULT UtilsObject::LogClose(std::int32_t handle) {
  // erase returns how many entries it removed, so 0 means the handle was not open.
  if (logs_.erase(handle) == 0) return fail(com::E_INVALIDARG, fmt::format("There is no open log with handle {}.", handle));
  return com::S_OK;
}

com::HRESULT UtilsObject::LogData(std::int32_t handle, io::LogDirection direction, const com::Variant& data) {
  auto it = logs_.find(handle);
  if (it == logs_.end()) return fail(com::E_INVALIDARG, fmt::format("There is no open log with handle {}.", handle));
  const com::Variant& v = data.deref();
  // Byte arrays are logged as they are. Any other value is logged as its text conversion, and
  // values with no text form are refused.
  if (const auto* array = v.array_if(); array && array->element_type() == com::VarType::UI1) {
    it->second->record(direction == io::LogDirection::Read, array->span<std::uint8_t>());
    return com::S_OK;
  }
  auto text = v.to_text();
  if (!text) return fail(text.hr(), "Only texts and byte arrays can be logged.");
  it->second->record(direction == io::LogDirection::Read,
                     {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
  return com::S_OK;
}

// Returns null for an unknown handle. The log stays owned by logs_, and the pointer dangles after
// LogClose.
const ExchangeLog* UtilsObject::log(std::int32_t handle) const {
  auto it = logs_.find(handle);
  return it == logs_.end() ? nullptr : it->second.get();
}

}  // namespace ioutils
