// One simulated instrument at its bus address: assembles the bytes it listens to into
// program messages, hands them to the instrument model, talks its replies back in pieces,
// keeps its service request, and injects the faults configured for it.
#pragma once

#include <gpibsim/config.h>
#include <gpibsim/instrument.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpibsim {

class TraceWriter;

class BusDevice {
 public:
  using Clock = std::chrono::steady_clock;

  BusDevice(int board, const DeviceConfig& config, TraceWriter* trace);

  int pad() const { return pad_; }
  int sad() const { return sad_; }  // 0: none
  bool answers_at(int pad, int sad) const { return pad == pad_ && sad == sad_; }

  // False when a no_listener fault makes the device ignore this data.
  bool accepts(std::string_view data) const;
  // Bytes addressed to the device; `end` when the last one came with END. A message is
  // complete at END, or at a line feed closing the data when END was not sent.
  void listen(std::string_view data, bool end, Clock::time_point now);

  // A reply byte can be read now.
  bool can_talk(Clock::time_point now) const;
  // When a delayed reply becomes readable; nothing when no reply is on its way.
  std::optional<Clock::time_point> reply_due() const;

  struct Piece {
    long count = 0;
    bool end = false;  // the piece closes the reply (END) or stopped at `stop_at`
  };
  // Moves up to `count` reply bytes into `buffer`; `stops_at` says whether a byte ends the
  // read (end-of-string). Call only when can_talk().
  template <typename StopsAt>
  Piece talk(char* buffer, long count, StopsAt stops_at);

  // Serial poll: the status byte, with RQS when the device requested service since the
  // last poll; the poll takes the request back.
  std::uint8_t serial_poll();
  bool requesting_service() const { return service_requested_; }

  void clear();    // selected or universal device clear
  void trigger();  // group execute trigger

 private:
  void receive(const std::string& message, Clock::time_point now);
  void arm_faults(const std::string& message, Clock::time_point now);
  void start_reply();
  void update_service_request();
  bool reply_pending() const { return sent_ < reply_.size(); }

  int pad_;
  int sad_;
  std::string name_;
  Instrument47310 instrument_;
  std::vector<FaultConfig> faults_;
  TraceWriter* trace_;

  std::string input_;           // bytes of a program message not yet complete
  std::string reply_;           // the response message being talked
  std::size_t sent_ = 0;
  Clock::time_point reply_ready_{};
  bool garble_next_ = false;
  bool truncate_next_ = false;
  bool service_requested_ = false;
  bool summary_was_set_ = false;
};

template <typename StopsAt>
BusDevice::Piece BusDevice::talk(char* buffer, long count, StopsAt stops_at) {
  if (!reply_pending()) start_reply();
  Piece piece;
  std::size_t available = std::min(reply_.size() - sent_, static_cast<std::size_t>(count));
  const char* from = reply_.data() + sent_;
  auto stop = std::find_if(from, from + available, [&](char byte) { return stops_at(static_cast<unsigned char>(byte)); });
  piece.end = stop != from + available;
  std::size_t taken = static_cast<std::size_t>(stop - from) + (piece.end ? 1 : 0);
  std::copy_n(from, taken, buffer);
  sent_ += taken;
  piece.count = static_cast<long>(taken);
  if (!reply_pending()) {
    piece.end = true;
    reply_.clear();
    sent_ = 0;
    update_service_request();
  }
  return piece;
}

}  // namespace gpibsim
