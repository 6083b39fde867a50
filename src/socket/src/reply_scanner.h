// ReplyScanner: where a SCPI reply ends in the bytes a stream delivered. A reply ends at
// its terminator (a line feed), except inside a definite-length block ("#", n, n digits of
// count, the bytes), whose data may hold any byte. Scanning resumes where it stopped when
// more bytes arrive, so a long block is walked over once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace iosocket {

class ReplyScanner {
 public:
  // terminator: the byte that ends a reply; -1 for none (a reply then ends only when the
  // reader stops).
  explicit ReplyScanner(int terminator) : terminator_(terminator) {}

  // bytes: the reply so far, from its first byte (the same bytes as before, with more
  // after them). The length of the whole reply, terminator included, once it has arrived.
  std::optional<std::size_t> scan(std::span<const std::uint8_t> bytes);

  // The end of the block being received, when a block header has been seen and its data
  // has not all arrived: room a reader can make at once.
  std::optional<std::size_t> block_end() const;

 private:
  int terminator_;
  std::size_t scanned_ = 0;
  std::size_t block_end_ = 0;  // past the data of the last block seen; 0: none
  bool element_start_ = true;   // the next byte starts a response data element
};

}  // namespace iosocket
