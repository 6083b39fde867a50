// IEEE 488.2 definite-length blocks: "#", one digit n (1-9), n digits giving the byte
// count L, then L bytes. The one parser of this framing for every layer (waveform data,
// screen images, set-up data), written for untrusted bytes: it never reads past the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "com/result.h"

namespace ioutils {

struct Block {
  std::size_t header_len = 0;            // "#", the digit and the n count digits
  std::span<const std::uint8_t> data;    // the L bytes, inside the parsed span
  // Header and data together.
  std::size_t size() const { return header_len + data.size(); }
};

// The header of a definite-length block: its own length and the byte count it announces.
struct BlockHeader {
  std::size_t header_len = 0;  // "#", the digit and the n count digits
  std::size_t length = 0;      // the announced L, at most 999999999
  // Header and data together, as announced.
  std::size_t size() const { return header_len + length; }
};

// The longest header: "#9" and nine count digits.
inline constexpr std::size_t kLongestBlockHeader = 11;

// The header at the start of bytes, which may hold only the start of a reply; fails as
// parse_block does for a malformed or cut-short header.
com::Result<BlockHeader> parse_block_header(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// The block at the start of bytes; bytes after it are left to the caller. Fails with
// IO_E_FAILED for a missing "#", a non-digit or 0 in the length digit (an indefinite
// block "#0" is not accepted), a non-digit among the count digits, or fewer bytes than
// announced; *why (if given) then receives a description.
com::Result<Block> parse_block(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// The block as the whole reply: only a line end ("\n" or "\r\n") may follow it.
com::Result<Block> parse_reply_block(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// data framed as a definite-length block; E_INVALIDARG beyond the 999999999 bytes that
// nine count digits can announce.
com::Result<std::vector<std::uint8_t>> make_block(std::span<const std::uint8_t> data);

}  // namespace ioutils
