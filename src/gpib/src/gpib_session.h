// GpibSession: one device session on a GPIB board through the bound library: the address,
// the descriptor, the settings the library is told about, and raw byte I/O with the status
// rule applied after every call. Not locked: the component serializes data movement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ni488_library.h"
#include "outcome.h"

namespace gpib {

class GpibSession {
 public:
  // A reply that never ends stops here rather than exhausting memory.
  static constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;
  static constexpr std::string_view kNotConnected = "Not Connected";

  explicit GpibSession(std::unique_ptr<Ni488Library> library);
  // Takes an open device descriptor off line; the library is unloaded with it.
  ~GpibSession();
  GpibSession(const GpibSession&) = delete;
  GpibSession& operator=(const GpibSession&) = delete;

  Ni488Library& library() { return *library_; }
  // The status word of the session's last call, for the status bits (attention, remote,
  // ...) that are read later, possibly on another thread.
  LibraryStatus last_status() const;

  // --- session ------------------------------------------------------------------
  bool connected() const { return connected_; }
  int descriptor() const { return ud_; }
  const std::string& connection_name() const { return connection_name_; }
  // Opens a descriptor for a connect string and takes over its address; the session
  // is not started (see start).
  Outcome open(std::string_view connect);
  // True when the connect string opens; the descriptor is taken off line again at once.
  bool probe(std::string_view connect);
  // Marks the opened descriptor as the session and prepares the bus for it.
  void start(std::string connection_name);
  // Takes the device and its board off line; the address is forgotten.
  void close();

  // --- address and settings -------------------------------------------------------
  int board() const { return board_; }
  int primary() const { return primary_; }
  int secondary() const { return secondary_; }
  int board_pad() const { return board_pad_; }
  void set_board(int board) { board_ = board; }
  void set_primary(int primary) { primary_ = primary; }
  void set_secondary(int secondary) { secondary_ = secondary; }
  std::int32_t timeout() const { return timeout_ms_; }
  void set_timeout(std::int32_t ms);
  std::int16_t read_terminator() const { return read_terminator_; }
  void set_read_terminator(std::int16_t terminator);
  std::int32_t t1_delay() const { return t1_delay_; }
  void set_t1_delay(std::int32_t delay);

  // --- raw I/O (the status rule applied) ------------------------------------------
  Outcome write(std::span<const std::uint8_t> bytes);
  // Reads at most into.size() bytes; *count receives how many arrived, *seen (when given)
  // the status of the read.
  Outcome read(std::span<std::uint8_t> into, std::size_t* count, LibraryStatus* seen = nullptr);
  using Bytes = std::vector<std::uint8_t>;
  struct Reply {
    Outcome outcome;
    // What arrived, also when the read failed.
    std::shared_ptr<const Bytes> bytes;
    // False when the reply reached the limit without ending: it is not the whole answer.
    bool whole = true;
  };
  // One whole reply in chunks of chunk bytes, until END, a short chunk or an error. A
  // reply that reaches the limit without ending fails there.
  //
  // The bytes stay in the session's reply buffer, which is read into again once nobody
  // holds the previous reply any more: a long reply costs no fresh memory each time. A
  // reply that starts with a definite-length block header gets its room once, when the
  // header has arrived, so that a long block is never moved while it grows.
  Reply read_reply(std::size_t chunk);
  // The longest reply read_reply accepts: kMaxReplyBytes, smaller in tests.
  void set_reply_limit(std::size_t bytes) { reply_limit_ = bytes; }
  Outcome clear_device();
  Outcome serial_poll(std::uint8_t* status_byte, LibraryStatus* seen = nullptr);

  // The status of the call just made (the returned status word, when the call returns
  // one), remembered as the last status.
  LibraryStatus take_status(int returned_status);
  LibraryStatus take_status();
  // The status rule over take_status.
  Outcome check(int returned_status);
  Outcome check_last();

 private:
  Outcome open_address(int board, int primary, int secondary);
  Outcome open_name(std::string_view name);
  int ask(int ud, int option, int fallback);
  void apply_read_terminator();
  std::shared_ptr<Bytes> reply_buffer();
  bool reserve_for_block(Bytes& reply, std::size_t chunk) const;

  std::unique_ptr<Ni488Library> library_;
  // Unlocked operations (status bits, bus control) run beside the locked data movement.
  mutable std::mutex last_lock_;
  LibraryStatus last_;
  bool connected_ = false;
  int ud_ = -1;
  int board_ = -1;
  int primary_ = -1;
  int secondary_ = -1;
  int board_pad_ = -1;
  std::int32_t timeout_ms_ = 2500;
  std::int16_t read_terminator_ = -1;
  std::int32_t t1_delay_ = 1;
  bool t1_delay_set_ = false;
  std::string connection_name_{kNotConnected};
  // Touched only by read_reply, under the component's lock.
  std::shared_ptr<Bytes> reply_;
  std::size_t reply_limit_ = kMaxReplyBytes;
};

}  // namespace gpib
