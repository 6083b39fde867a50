/*
 * Finds where a reply ends and remembers its progress between calls: scanned_ marks how far it
 * got, block_end_ the end of the last block, and element_start_ whether the next byte may begin a
 * block.
 */
#include "reply_scanner.h"

#include "ioutils/block.h"

namespace iosocket {

std::optional<std::size_t> ReplyScanner::scan(std::span<const std::uint8_t> bytes) {
  std::size_t i = scanned_;
  while (i < bytes.size()) {
    if (i < block_end_) {
      // Inside block data the bytes are not examined: the scan jumps to the block's end, or to the
      // end of what has arrived so far.
      i = block_end_ < bytes.size() ? block_end_ : bytes.size();
      continue;
    }
    const std::uint8_t c = bytes[i];
    if (element_start_ && c == '#') {
      // A block starts here only with a complete, well-formed header; "#0", "#H1F" and
      // the like are text that ends at the terminator.
      if (bytes.size() - i < 2) break;
      const std::uint8_t digit = bytes[i + 1];
      if (digit >= '1' && digit <= '9') {
        // For "#42048" the digit is 4, so the header is 2 + 4 = 6 bytes. A break leaves scanned_
        // on the '#', so the header is read again once more bytes arrive.
        const std::size_t header = 2 + (digit - '0');
        if (bytes.size() - i < header) break;
        if (auto parsed = ioutils::parse_block_header(bytes.subspan(i, header))) {
          block_end_ = i + parsed->size();
          element_start_ = false;
          i += header;
          continue;
        }
      }
    }
    if (terminator_ >= 0 && c == static_cast<std::uint8_t>(terminator_)) {
      scanned_ = i + 1;
      return i + 1;
    }
    // Only a byte that follows a comma or semicolon, or the very first byte, can open a block.
    element_start_ = c == ',' || c == ';';
    ++i;
  }
  scanned_ = i;
  return std::nullopt;
}

std::optional<std::size_t> ReplyScanner::block_end() const {
  if (block_end_ > scanned_) return block_end_;
  return std::nullopt;
}

}  // namespace iosocket
