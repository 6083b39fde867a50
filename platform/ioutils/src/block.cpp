/*
 * Parses and builds definite-length blocks of the form "#", one digit n, n decimal digits of
 * length, then the data. Each parser builds on the one before it. parse_block_header reads the
 * header, parse_block also checks that all the data arrived and returns a view of it, and
 * parse_reply_block also allows nothing but a line end after the data. make_block writes the
 * header in front of the data. Every parse failure answers IO_E_FAILED, and the cause goes into
 * *why when a string is given.
 */
#include "ioutils/block.h"

#include <string>

#include <fmt/format.h>

#include "com/hresult.h"

namespace ioutils {
namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Because every cause shares IO_E_FAILED, callers can tell failures apart only by the text.
template <class T>
com::Result<T> fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return com::Result<T>::fail(com::IO_E_FAILED);
}

}  // namespace

// For example, "#3128..." gives digits 3, length 128 and header_len 5.
com::Result<BlockHeader> parse_block_header(std::span<const std::uint8_t> bytes, std::string* why) {
  if (bytes.empty() || bytes[0] != '#')
    return fail<BlockHeader>(why, "The reply is not a definite-length block: it does not start with \"#\".");
  if (bytes.size() < 2 || !is_digit(bytes[1]))
    return fail<BlockHeader>(why, "The definite-length block has no length digit after \"#\".");
  const std::size_t digits = bytes[1] - '0';
  if (digits == 0) return fail<BlockHeader>(why, "Indefinite-length blocks (\"#0\") are not supported.");
  if (bytes.size() < 2 + digits)
    return fail<BlockHeader>(
        why, fmt::format("The definite-length block header is cut short: {} count digits announced, {} arrived.",
                         digits, bytes.size() - 2));
  std::size_t length = 0;  // at most 9 digits: fits any size_t
  for (std::size_t i = 2; i < 2 + digits; ++i) {
    // A bad count byte is named by its offset, so "#2A5" fails at byte 2.
    if (!is_digit(bytes[i]))
      return fail<BlockHeader>(why, fmt::format("The definite-length block header holds a non-digit at byte {}.", i));
    length = length * 10 + (bytes[i] - '0');
  }
  return BlockHeader{2 + digits, length};
}

com::Result<Block> parse_block(std::span<const std::uint8_t> bytes, std::string* why) {
  auto header = parse_block_header(bytes, why);
  if (!header) return com::Result<Block>::fail(header.hr());
  // Bytes after the announced data are allowed here; parse_reply_block is the one that judges
  // them.
  if (bytes.size() < header->size())
    return fail<Block>(why, fmt::format("The definite-length block announces {} bytes, but only {} arrived.",
                                        header->length, bytes.size() - header->header_len));
  // The data is a view into bytes, so bytes must outlive the Block.
  return Block{header->header_len, bytes.subspan(header->header_len, header->length)};
}

com::Result<Block> parse_reply_block(std::span<const std::uint8_t> bytes, std::string* why) {
  auto block = parse_block(bytes, why);
  if (!block) return block;
  auto rest = bytes.subspan(block->size());
  // Only three endings are accepted: nothing, "\n" or "\r\n". For example, "#15hello\n" leaves a
  // rest of "\n" after its 8 block bytes, while a lone "\r" is refused.
  const bool line_end = rest.empty() || (rest.size() == 1 && rest[0] == '\n') ||
                        (rest.size() == 2 && rest[0] == '\r' && rest[1] == '\n');
  if (!line_end)
    return fail<Block>(why, fmt::format("{} bytes follow the definite-length block; it announces fewer bytes than arrived.",
                                        rest.size()));
  return block;
}

com::Result<std::vector<std::uint8_t>> make_block(std::span<const std::uint8_t> data) {
  const std::string count = std::to_string(data.size());
  // A count of ten or more digits cannot be announced by the single digit after "#". 300 bytes
  // become "#3300" followed by the data.
  if (count.size() > 9) return com::Result<std::vector<std::uint8_t>>::fail(com::E_INVALIDARG);
  std::vector<std::uint8_t> out;
  out.reserve(2 + count.size() + data.size());
  out.push_back('#');
  out.push_back(static_cast<std::uint8_t>('0' + count.size()));
  out.insert(out.end(), count.begin(), count.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace ioutils
