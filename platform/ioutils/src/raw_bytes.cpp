/*
 * Helpers that turn a variant into bytes to send and prepare a variant to receive bytes.
 * write_message accepts a byte array or text, cuts it to count and appends a terminator byte.
 * read_target reuses a byte array the variant already holds, or replaces the variant with a new
 * one of the wanted size when that size is allowed. close_short_read adds a zero after a short
 * read.
 */
#include "ioutils/raw_bytes.h"

#include <algorithm>
#include <string>

namespace ioutils {

std::optional<std::vector<std::uint8_t>> write_message(const com::Variant& data, std::int32_t count,
                                                       std::int16_t terminator) {
  const com::Variant& value = data.deref();
  std::span<const std::uint8_t> bytes;
  if (const com::SafeArray* array = value.array_if(); array && array->element_type() == com::VarType::UI1)
    bytes = array->span<std::uint8_t>();
  else if (const std::string* text = value.text_if())
    bytes = {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()};
  else
    return std::nullopt;
  // A negative count takes nothing. With 5 bytes, a count of 3 takes 3 and a count of 10 takes all
  // 5.
  const std::size_t taken = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max(count, 0)));
  std::vector<std::uint8_t> message(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
  // -1 means no terminator; otherwise only the low byte is sent, so 0x10A appends 0x0A.
  if (terminator != -1) message.push_back(static_cast<std::uint8_t>(terminator & 0xFF));
  return message;
}

std::optional<std::span<std::uint8_t>> read_target(com::Variant& data, std::size_t wanted, std::size_t max_bytes) {
  com::Variant& target = data.deref();
  com::SafeArray* array = target.array_if();
  if (!array || array->element_type() != com::VarType::UI1) {
    // The caller's variant is replaced only when wanted fits within max_bytes; otherwise it stays
    // as it was and nullopt is returned.
    if (wanted > max_bytes) return std::nullopt;
    target = com::Variant(com::SafeArray::vector(com::VarType::UI1, static_cast<std::uint32_t>(wanted)));
    array = target.array_if();
  }
  // An existing array smaller than wanted limits the span: a 4-byte array with wanted 10 gives 4
  // bytes.
  return array->span<std::uint8_t>().first(std::min(wanted, array->size()));
}

std::int32_t close_short_read(std::span<std::uint8_t> target, std::size_t got) {
  // The zero is added and counted only when there is room. With target size 8, got 3 zeroes byte 3
  // and returns 4; got 8 returns 8 unchanged.
  if (got < target.size()) target[got++] = 0;
  return static_cast<std::int32_t>(got);
}

}  // namespace ioutils
