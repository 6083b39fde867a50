/*
 * Builds a message from parts stored by position and sends it to a bound I/O component. SetCommand
 * stores command bytes as given, and SetArgument stores a formatted value. Both replace any part
 * already at that position. Write joins the parts in parts_'s iteration order, appends a formatted
 * suffix and sends the result through IIOControl. The parts are kept after Write, so the same
 * message can be sent again.
 */
#include "ioutils/write_object.h"

#include <limits>

#include "ioutils/value_format.h"
#include "report.h"

namespace ioutils {
namespace {

com::HRESULT fail(com::HRESULT hr, std::string text) { return report(hr, std::move(text), io::IID_IWrite); }

}  // namespace

com::HRESULT WriteObject::SetCommand(const std::string& command, std::int32_t position) {
  // The command text is used byte for byte, with no formatting.
  parts_[position].assign(command.begin(), command.end());
  return com::S_OK;
}

com::HRESULT WriteObject::SetArgument(std::int32_t position, const com::Variant& value) {
  std::string why;
  auto bytes = format_value(value, &why);
  // When formatting fails, any earlier part at this position is kept.
  if (!bytes) return fail(bytes.hr(), why);
  parts_[position] = std::move(bytes).value();
  return com::S_OK;
}

com::HRESULT WriteObject::Write(const com::Variant& suffix) {
  if (!io_) return fail(com::IO_E_FAILED, "The write object is not bound to an I/O component.");
  std::string why;
  // A missing suffix formats as an empty variant, which adds no bytes.
  auto tail = format_value(suffix.is_missing() ? com::Variant() : suffix, &why);
  if (!tail) return fail(tail.hr(), why);
  std::vector<std::uint8_t> message;
  for (const auto& [position, part] : parts_) message.insert(message.end(), part.begin(), part.end());
  message.insert(message.end(), tail->begin(), tail->end());
  if (message.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fail(com::E_INVALIDARG, "The message is too long to send.");
  auto control = com::Ptr<io::IIO>(io_).query<io::IIOControl>();
  if (!control) return fail(com::E_NOINTERFACE, "The bound I/O component offers no byte-level write.");
  return control->WriteBytes(static_cast<std::int32_t>(message.size()), com::Variant(com::SafeArray::bytes(message)));
}

com::HRESULT WriteObject::putref_IO(io::IIO* io) {
  // Replaces any earlier binding.
  io_ = com::Ptr<io::IIO>(io);
  return com::S_OK;
}

}  // namespace ioutils
