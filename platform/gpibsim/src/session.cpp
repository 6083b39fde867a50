/*
 * Keeps the option values of one board or device descriptor and checks each change against the
 * kOptions table. That table says which options a level owns, which values they accept and what a
 * board starts with. The constructor fills `options_` with every option of its level, so `ask` and
 * `configure` only need `find_row` to refuse an option of the other level. The EOS word is stored
 * as four separate options, and the read and write checks compare bytes against them.
 */
#include "session.h"

#include <gpibsim/ni488.h>

#include <algorithm>
#include <array>

namespace gpibsim {
namespace {

using Check = bool (*)(int);
bool is_flag(int v) { return v == 0 || v == 1; }
bool is_byte(int v) { return v >= 0 && v <= 0xFF; }
bool is_pad(int v) { return v >= 0 && v <= 30; }
bool is_timing(int v) { return v >= 1 && v <= 3; }
bool is_adjust(int v) { return v >= 0 && v <= 2; }
// SAD 0 means no secondary address; any other value must be a secondary address byte from 0x60 to
// 0x7E.
bool is_sad_or_none(int v) { return v == 0 || (v >= 0x60 && v <= 0x7E); }
bool is_timeout(int v) { return v >= TNONE && v <= T1000s; }

// `both` is the two other bits together, so `level & board_only` or `level & device_only` tests
// whether a row belongs to a level.
enum Level { board_only = 1, device_only = 2, both = 3 };

// The options a descriptor keeps itself, with the level they belong to, the values they
// take and their value on a fresh board descriptor. Device descriptors start from their
// ibdev arguments for the address, timeout, EOT and EOS options and from zero otherwise.
struct OptionRow {
  // Each option appears only once, because `find_row` returns the first match.
  int option;
  Level level;
  Check valid;
  int board_default;
};

constexpr std::array<OptionRow, 27> kOptions{{
    {IbcPAD, both, is_pad, 0},
    {IbcSAD, both, is_sad_or_none, 0},
    {IbcTMO, both, is_timeout, T3s},
    {IbcEOT, both, is_flag, 1},
    {IbcPPC, board_only, is_byte, 0},
    {IbcREADDR, device_only, is_flag, 0},
    {IbcAUTOPOLL, board_only, is_flag, 0},  // off until a program switches it on
    {IbcCICPROT, board_only, is_flag, 0},
    {IbcSC, board_only, is_flag, 1},
    {IbcEOSrd, both, is_flag, 0},
    {IbcEOSwrt, both, is_flag, 0},
    {IbcEOScmp, both, is_flag, 0},
    {IbcEOSchar, both, is_byte, 0},
    {IbcPP2, board_only, is_flag, 0},
    {IbcTIMING, board_only, is_timing, 1},
    {IbcDMA, board_only, is_flag, 0},
    {IbcReadAdjust, board_only, is_adjust, 0},
    {IbcWriteAdjust, board_only, is_adjust, 0},
    {IbcEventQueue, board_only, is_flag, 0},
    {IbcSPollBit, board_only, is_flag, 0},
    {IbcSendLLO, board_only, is_flag, 0},
    {IbcSPollTime, device_only, is_timeout, T1s},
    {IbcPPollTime, board_only, is_timeout, 0},
    {IbcEndBitIsNormal, board_only, is_flag, 1},
    {IbcUnAddr, device_only, is_flag, 0},
    {IbcIst, board_only, is_flag, 0},
    {IbcRsv, board_only, is_byte, 0},
}};

const OptionRow* find_row(int option, bool is_board) {
  auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& row) {
    // A device asking for a board-only option, or the reverse, gets no row and is refused like an
    // unknown option.
    return row.option == option && (row.level & (is_board ? board_only : device_only));
  });
  return it == kOptions.end() ? nullptr : &*it;
}

// Timeout codes TNONE to T1000s in microseconds.
constexpr std::array<long long, 18> kTimeoutMicros{
    0, 10, 30, 100, 300, 1'000, 3'000, 10'000, 30'000, 100'000, 300'000,
    1'000'000, 3'000'000, 10'000'000, 30'000'000, 100'000'000, 300'000'000, 1'000'000'000};

}  // namespace

Session::Session(bool is_board, int board) : is_board_(is_board), board_(board) {
  for (const OptionRow& row : kOptions)
    if (row.level & (is_board ? board_only : device_only)) options_[row.option] = is_board ? row.board_default : 0;
  // The loop gives device options 0 and ignores `board_default`, so the serial poll time is set to
  // T1s here.
  if (!is_board) options_[IbcSPollTime] = T1s;
}

Session Session::for_board(int board, int pad) {
  Session session(true, board);
  session.options_[IbcPAD] = pad;
  return session;
}

Session Session::for_device(int board, int pad, int sad, int timeout, bool eot, int eos) {
  Session session(false, board);
  session.options_[IbcPAD] = pad;
  session.options_[IbcSAD] = sad;
  session.options_[IbcTMO] = timeout;
  // A bad `eos` word is refused by `set_eos` without changing anything, so the four EOS options
  // keep the 0 the constructor gave them.
  session.options_[IbcEOT] = eot ? 1 : 0;
  (void)session.set_eos(eos);
  return session;
}

std::optional<int> Session::ask(int option) const {
  if (!find_row(option, is_board_)) return std::nullopt;
  // `at` always finds the option, because the constructor stored every option that `find_row`
  // accepts for this level.
  return options_.at(option);
}

std::optional<int> Session::configure(int option, int value) {
  const OptionRow* row = find_row(option, is_board_);
  if (!row || !row->valid(value)) return std::nullopt;
  // The previous value is returned so that a caller can put it back afterwards.
  int previous = options_[option];
  options_[option] = value;
  return previous;
}

int Session::eos_word() const {
  return option(IbcEOSchar) | (option(IbcEOSrd) ? REOS : 0) | (option(IbcEOSwrt) ? XEOS : 0) |
         (option(IbcEOScmp) ? BIN : 0);
}

std::optional<int> Session::set_eos(int word) {
  // Only the character byte and the REOS, XEOS and BIN flags may be set; any other bit refuses the
  // whole word.
  if (word & ~(0xFF | REOS | XEOS | BIN)) return std::nullopt;
  int previous = eos_word();
  options_[IbcEOSchar] = word & 0xFF;
  options_[IbcEOSrd] = (word & REOS) ? 1 : 0;
  options_[IbcEOSwrt] = (word & XEOS) ? 1 : 0;
  options_[IbcEOScmp] = (word & BIN) ? 1 : 0;
  return previous;
}

bool Session::read_ends_at(unsigned char byte) const {
  if (!option(IbcEOSrd)) return false;
  // Without BIN only 7 bits are compared, so an EOS character of 0x0A also ends a read at 0x8A.
  int mask = option(IbcEOScmp) ? 0xFF : 0x7F;
  return (byte & mask) == (option(IbcEOSchar) & mask);
}

bool Session::write_ends_at(unsigned char byte) const {
  if (!option(IbcEOSwrt)) return false;
  int mask = option(IbcEOScmp) ? 0xFF : 0x7F;
  return (byte & mask) == (option(IbcEOSchar) & mask);
}

bool Session::valid_timeout(int code) { return is_timeout(code); }
bool Session::valid_sad(int sad) { return is_sad_or_none(sad); }

std::optional<std::chrono::microseconds> Session::timeout_duration(int code) {
  // TNONE waits without limit, so it has no duration; every other valid code indexes
  // `kTimeoutMicros` directly.
  if (code == TNONE || !is_timeout(code)) return std::nullopt;
  return std::chrono::microseconds(kTimeoutMicros[static_cast<std::size_t>(code)]);
}

}  // namespace gpibsim
