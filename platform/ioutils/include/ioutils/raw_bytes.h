// The arguments of the raw byte operations every I/O component offers (WriteBytes and
// ReadBytes), taken apart once: what a write sends and what a read fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "com/variant.h"

namespace ioutils {

// The message WriteBytes sends: the first count bytes of a byte array or a text (all of
// it when it is shorter), then the terminator unless it is -1. Nothing when data is
// neither a byte array nor a text.
std::optional<std::vector<std::uint8_t>> write_message(const com::Variant& data, std::int32_t count,
                                                       std::int16_t terminator);

// The bytes ReadBytes fills: the caller's byte array, at most wanted bytes of it, or else
// a new array of wanted bytes put into data. Nothing when a new array would exceed
// max_bytes.
std::optional<std::span<std::uint8_t>> read_target(com::Variant& data, std::size_t wanted, std::size_t max_bytes);

// A read that filled less than its target is closed with a zero byte, which the caller
// counts with the data; the count to report.
std::int32_t close_short_read(std::span<std::uint8_t> target, std::size_t got);

}  // namespace ioutils
