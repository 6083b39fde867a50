// The settings one descriptor carries: a device descriptor from ibdev, or the descriptor
// of a board itself. Options are kept by their ibask/ibconfig numbers, checked against a
// table that says which level each option belongs to and which values it takes.
#pragma once

#include <chrono>
#include <map>
#include <optional>

namespace gpibsim {

class Session {
 public:
  // A board's own descriptor (pad = the board's address) or a device descriptor.
  static Session for_board(int board, int pad);
  static Session for_device(int board, int pad, int sad, int timeout, bool eot, int eos);

  bool is_board() const { return is_board_; }
  int board() const { return board_; }
  // ibbna: a device descriptor reaches its device through another board from now on.
  void move_to_board(int board) { board_ = board; }
  int pad() const { return option(kPad); }
  int sad() const { return option(kSad); }  // 0: none, else 96-126
  int timeout_code() const { return option(kTimeout); }
  bool eot() const { return option(kEot) != 0; }

  // ibask: the value, or nothing when the option does not exist at this level.
  std::optional<int> ask(int option) const;
  // ibconfig: the previous value, or nothing when the option or the value is not valid.
  std::optional<int> configure(int option, int value);
  // ibeos: the previous end-of-string word, or nothing for a word with unknown bits.
  std::optional<int> set_eos(int word);
  int eos_word() const;

  // End of a read at this byte (end-of-string on reads, compared in 7 or 8 bits).
  bool read_ends_at(unsigned char byte) const;
  // END sent with this byte on writes (end-of-string on writes).
  bool write_ends_at(unsigned char byte) const;

  static bool valid_timeout(int code);
  static bool valid_sad(int sad);
  // The wait a timeout code stands for; nothing for TNONE (wait without limit).
  static std::optional<std::chrono::microseconds> timeout_duration(int code);

 private:
  Session(bool is_board, int board);
  int option(int number) const { return options_.at(number); }

  static constexpr int kPad = 0x1, kSad = 0x2, kTimeout = 0x3, kEot = 0x4;
  bool is_board_;
  int board_;
  std::map<int, int> options_;
};

}  // namespace gpibsim
