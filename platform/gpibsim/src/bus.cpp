/*
 * Implements the simulated NI-488 calls over a set of boards and the device descriptors opened on
 * them, all guarded by one mutex. Each public call runs under that lock through run() or a run_on
 * variant, which turns a descriptor into a Target (its settings and its board) and rejects unknown
 * or wrong-kind descriptors before the call's own checks. Calls then drive a Board's addressing
 * and command state or a BusDevice directly, and build their result with done(), which adds board
 * status bits or RQS to CMPL. Reads and waits release the lock on a condition variable that every
 * call notifies when it ends, so a descriptor can be closed while a call on it waits.
 */
#include <gpibsim/bus.h>

#include "board.h"
#include "session.h"
#include "trace_writer.h"

#include <gpibsim/ni488.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace gpibsim {
namespace {

using Clock = BusDevice::Clock;
using Lock = std::unique_lock<std::mutex>;

// Board descriptors are the board indexes; device descriptors follow them, as in the
// Linux GPIB library.
constexpr int kBoardDescriptors = 16;
constexpr int kMaxDescriptors = 0x1000;
// A 488.2 address list that never reaches NOADDR is refused rather than read past its end
// for ever; no bus holds more addresses than this.
constexpr std::size_t kMaxAddressList = 31 * 31 + 1;
// These are the bits ibwait accepts in its mask for a device descriptor and for a board
// descriptor; any other bit fails with EARG.
constexpr int kDeviceWaitMask = TIMO | END | RQS | CMPL;
constexpr int kBoardWaitMask = TIMO | END | SRQI | CMPL | LOK | REM | CIC | ATN | TACS | LACS | DTAS | DCAS;

// No call leaves asynchronous I/O running, so CMPL is set on failures too, as the Linux
// library reports them.
Status fail(int error, int extra = 0) { return {ERR | CMPL | extra, error, 0}; }

// A descriptor no ibdev or board stands behind.
constexpr int kUnknownDescriptor = EARG;

bool valid_pad(int pad) { return pad >= 0 && pad <= 30; }
// Checks both halves of a packed 488.2 address: the primary through valid_pad, the secondary
// through Session::valid_sad.
bool valid_address(unsigned short address) {
  return valid_pad(static_cast<int>(GetPAD(address))) && Session::valid_sad(static_cast<int>(GetSAD(address)));
}

}  // namespace

struct Bus::Impl {
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<TraceWriter> trace;
  std::map<int, std::unique_ptr<Board>> boards;
  std::map<int, Session> devices;  // device descriptors
  // The next device descriptor to try; open_device steps it past taken values and wraps it back to
  // 16.
  int next_ud = kBoardDescriptors;

  // What a descriptor reaches: its settings and its board.
  struct Target {
    Session* session;
    Board* board;
    bool is_board() const { return session->is_board(); }
    // The device is looked up on every call rather than stored, so it follows a move to another
    // board and is null while no device answers at the descriptor's address.
    BusDevice* device() const { return board->device_at(session->pad(), session->sad()); }
  };

  // Runs one call under the bus lock and wakes every waiter afterwards, since almost any
  // call can change what a waiter waits for. The instrument model never lets an
  // exception through the C interface.
  template <typename Call>
  Status run(Call call) {
    Status status;
    {
      Lock lock(mutex);
      try {
        // The lock is handed to the call so that a call which waits can release it meanwhile.
        status = call(lock);
      } catch (...) {
        status = fail(EDVR);
      }
    }
    // Waiters are notified only after the lock is released, so they can take the mutex at once.
    changed.notify_all();
    return status;
  }

  // run() for a call on one descriptor: an unknown descriptor fails before the call.
  template <typename Call>
  Status run_on(int ud, Call call) {
    return run([&](Lock& lock) {
      Status error;
      auto target = resolve(ud, error);
      if (!target) return error;
      return call(lock, &*target);
    });
  }

  Board* board(int index) {
    auto it = boards.find(index);
    return it == boards.end() ? nullptr : it->second.get();
  }

  std::optional<Target> resolve(int ud, Status& error) {
    if (ud >= 0 && ud < kBoardDescriptors) {
      // Every index from 0 to 15 is a board descriptor even when no board has that index, which
      // gives ENEB rather than the unknown-descriptor error.
      if (Board* b = board(ud)) return Target{&b->session(), b};
      error = fail(ENEB);
      return std::nullopt;
    }
    auto it = devices.find(ud);
    if (it == devices.end()) {
      error = fail(kUnknownDescriptor);
      return std::nullopt;
    }
    return Target{&it->second, board(it->second.board())};
  }

  std::optional<Target> resolve_board(int index, Status& error) {
    // Without this range check, a device descriptor (16 or above) passed as a board index would
    // resolve to its device.
    if (index < 0 || index >= kBoardDescriptors) {
      error = fail(kUnknownDescriptor);
      return std::nullopt;
    }
    return resolve(index, error);
  }

  // run_on() for a call the Linux library takes on a board descriptor only.
  template <typename Call>
  Status run_on_board(int ud, Call call) {
    return run_on(ud, [&](Lock& lock, Target* target) {
      if (!target->is_board()) return fail(EARG);
      return call(lock, target);
    });
  }

  // run_on() for a call on a device descriptor only.
  template <typename Call>
  Status run_on_device(int ud, Call call) {
    return run_on(ud, [&](Lock& lock, Target* target) {
      if (target->is_board()) return fail(EARG);
      return call(lock, target);
    });
  }

  Board* board_named(std::string_view name) {
    for (auto& [index, b] : boards)
      if (b->name() == name) return b.get();
    return nullptr;
  }

  // Every value below 16 counts as alive, so only a device descriptor closed by online(ud, 0)
  // during a wait turns a waiter away.
  bool alive(int ud) { return ud < kBoardDescriptors || devices.count(ud) > 0; }

  Status done(const Target& target, int extra = 0) {
    // A board descriptor reports the board's CIC, ATN, TACS, LACS and SRQI bits. A device
    // descriptor reports RQS only when its device asks for service and the board polls
    // automatically; an absent device never shows RQS.
    if (target.is_board()) return {CMPL | extra | target.board->status_bits(), 0, 0};
    BusDevice* device = target.device();
    bool queued = device && device->requesting_service() && target.board->autopoll();
    return {CMPL | extra | (queued ? RQS : 0), 0, 0};
  }

  // Waits until `ready` holds or the timeout code elapses, releasing the bus meanwhile;
  // `due` names an earlier moment worth waking up for (a delayed reply).
  template <typename Ready, typename Due>
  bool wait_until(Lock& lock, int timeout_code, Ready ready, Due due) {
    auto limit = Session::timeout_duration(timeout_code);
    std::optional<Clock::time_point> deadline;
    // A timeout code with no duration leaves no deadline, and the loop then wakes only on a
    // notification or a due moment.
    if (limit) deadline = Clock::now() + *limit;
    for (;;) {
      auto now = Clock::now();
      // ready is tested before the deadline, so a condition that holds exactly at the deadline
      // still counts as met; a spurious wakeup only repeats the tests.
      if (ready(now)) return true;
      if (deadline && now >= *deadline) return false;
      std::optional<Clock::time_point> wake = deadline;
      // Example: with the deadline 3 s away and a reply due in 100 ms, the wait wakes after 100 ms
      // to test can_talk again.
      if (auto d = due(); d && (!wake || *d < *wake)) wake = d;
      if (wake)
        changed.wait_until(lock, *wake);
      else
        changed.wait(lock);
    }
  }

  // Reads one piece of the talker's reply with `settings` (timeout, end-of-string).
  Status read_from(Lock& lock, int ud, BusDevice* talker, const Session& settings, char* buffer, long count) {
    // A zero count returns at once, without waiting for a talker.
    if (count == 0) return {CMPL, 0, 0};
    bool ready = wait_until(
        lock, settings.timeout_code(),
        [&](Clock::time_point now) { return !alive(ud) || (talker && talker->can_talk(now)); },
        [&] { return talker ? talker->reply_due() : std::nullopt; });
    if (!alive(ud)) return fail(kUnknownDescriptor);
    // Past both checks, ready held with the descriptor alive, which needs talker->can_talk, so
    // talker is non-null here.
    if (!ready) return fail(EABO, TIMO);
    // Without end-of-string on reads no byte ends a piece early; the test is skipped then.
    auto piece = settings.ask(IbcEOSrd).value_or(0)
                     ? talker->talk(buffer, count, [&](unsigned char byte) { return settings.read_ends_at(byte); })
                     : talker->talk(buffer, count, [](unsigned char) { return false; });
    return {CMPL | (piece.end ? END : 0), 0, piece.count};
  }

  // Sends data bytes to the listeners; END goes with the last byte when EOT is on and
  // with every end-of-string byte when the settings ask for it.
  Status send(const Session& settings, std::vector<BusDevice*> listeners, const char* data, long count) {
    std::string_view bytes(data, static_cast<std::size_t>(count));
    // The listener list is a copy. Devices that refuse these bytes drop out, and with none left
    // the transfer fails with ENOL.
    std::erase_if(listeners, [&](BusDevice* device) { return !device->accepts(bytes); });
    if (listeners.empty()) return fail(ENOL);
    auto now = Clock::now();
    std::size_t start = 0;
    // Splits the data after each byte that carries END, and every piece gets the same timestamp.
    // Example: "A\nB" with '\n' as the write end-of-string and EOT on gives "A\n" and "B", both
    // with END; with EOT off, "B" goes without END.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bool last = i + 1 == bytes.size();
      bool end = settings.write_ends_at(static_cast<unsigned char>(bytes[i])) || (last && settings.eot());
      if (!end && !last) continue;
      for (BusDevice* device : listeners) device->listen(bytes.substr(start, i + 1 - start), end, now);
      start = i + 1;
    }
    return {CMPL, 0, count};
  }

  // Example: a talker address with primary 5 and secondary 0x61 sends 0x45 and then 0x61; a zero
  // secondary sends only the primary byte.
  void address(Board& board, unsigned short address, bool talker) {
    board.command(static_cast<std::uint8_t>((talker ? 0x40 : 0x20) + GetPAD(address)));
    if (GetSAD(address)) board.command(static_cast<std::uint8_t>(GetSAD(address)));
  }

  // Commands need a controller and somebody on the cable to accept them.
  static std::optional<Status> command_refused(const Board& board) {
    // ECIC is tested before ENOL, so a board that has passed control reports ECIC even with an
    // empty cable.
    if (!board.is_controller()) return fail(ECIC);
    if (!board.has_devices()) return fail(ENOL);
    return std::nullopt;
  }
};

Bus::Bus(const BusConfig& config, const std::string& trace_path) : impl_(std::make_unique<Impl>()) {
  if (!trace_path.empty()) impl_->trace = std::make_unique<TraceWriter>(trace_path);
  // Boards are keyed by their configured index; the trace writer, when there is one, is shared by
  // the devices of every board.
  for (const BoardConfig& board : config.boards)
    impl_->boards[board.board] = std::make_unique<Board>(board, impl_->trace.get());
}

Bus::~Bus() = default;

// Gives an empty string when no trace was asked for.
std::string Bus::trace_error() const { return impl_->trace ? impl_->trace->error() : std::string(); }

Status Bus::find(const char* name, int& ud) {
  // ud is set to -1 before the lookup, so a failed call leaves no stale descriptor behind;
  // open_device does the same.
  ud = -1;
  return impl_->run([&](Lock&) {
    if (!name) return fail(EARG);
    Board* board = impl_->board_named(name);
    if (!board) return fail(EDVR);
    ud = board->index();
    return impl_->done(Impl::Target{&board->session(), board});
  });
}

Status Bus::open_device(int board, int pad, int sad, int timeout, int eot, int eos, int& ud) {
  ud = -1;
  return impl_->run([&](Lock&) {
    // Only indexes 0 to 15 can name a board; anything else gives ENEB.
    Board* b = board >= 0 && board < kBoardDescriptors ? impl_->board(board) : nullptr;
    if (!b) return fail(ENEB);
    if (!valid_pad(pad) || !Session::valid_sad(sad) || !Session::valid_timeout(timeout)) return fail(EARG);
    // eos may hold an end-of-string byte in its low eight bits plus the REOS, XEOS and BIN flags;
    // any other bit is refused.
    if (eos & ~(0xFF | REOS | XEOS | BIN)) return fail(EARG);
    // At most 0x1000 - 16 = 4080 device descriptors are open at once. Below that, one of the 4080
    // values from 16 to 0xFFF is free, so the search loop ends.
    if (impl_->devices.size() >= kMaxDescriptors - kBoardDescriptors) return fail(EDVR);
    // Steps over taken descriptors, wrapping from 0xFFF back to 16. next_ud stays on the value
    // handed out, so the following open steps past it.
    while (impl_->devices.count(impl_->next_ud))
      impl_->next_ud = impl_->next_ud + 1 >= kMaxDescriptors ? kBoardDescriptors : impl_->next_ud + 1;
    ud = impl_->next_ud;
    impl_->devices.emplace(ud, Session::for_device(board, pad, sad, timeout, eot != 0, eos));
    return Status{CMPL, 0, 0};
  });
}

Status Bus::online(int ud, int on) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    if (target->is_board()) {
      // Taking a board descriptor online or offline both reset the board to its opening state.
      target->board->reset();
      return impl_->done(*target);
    }
    // A nonzero on leaves a device descriptor unchanged; zero frees it, and calls still waiting on
    // it find it gone through alive().
    if (!on) impl_->devices.erase(ud);
    return Status{CMPL, 0, 0};
  });
}

Status Bus::write(int ud, const void* data, long count) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    if (count < 0 || (!data && count > 0)) return fail(EARG);
    Board& board = *target->board;
    if (!board.is_controller() && !target->is_board()) return fail(ECIC);
    if (target->is_board()) {
      // A board write needs the board itself addressed as talker, and it releases ATN even for a
      // zero count.
      if (!board.board_talks()) return fail(EADR);
      board.end_commands();
    }
    if (count == 0) return impl_->done(*target);
    // A board write goes to every addressed listener. A device write goes only to the device at
    // the descriptor's address, sends no addressing commands and leaves the board's listeners
    // unchanged, so an absent device gives ENOL.
    std::vector<BusDevice*> listeners = target->is_board() ? board.listening_devices() : std::vector<BusDevice*>{};
    if (BusDevice* device = target->is_board() ? nullptr : target->device()) listeners.push_back(device);
    Status sent = impl_->send(*target->session, listeners, static_cast<const char*>(data), count);
    if (sent.sta & ERR) return sent;
    Status status = impl_->done(*target);
    status.cnt = sent.cnt;
    return status;
  });
}

Status Bus::read(int ud, void* buffer, long count) {
  return impl_->run_on(ud, [&](Lock& lock, Impl::Target* target) {
    if (count < 0 || (!buffer && count > 0)) return fail(EARG);
    Board& board = *target->board;
    if (!board.is_controller() && !target->is_board()) return fail(ECIC);
    char* bytes = static_cast<char*>(buffer);
    BusDevice* talker = target->device();
    if (target->is_board()) {
      // A board read needs the board addressed as listener and takes its data from whichever
      // device is addressed to talk.
      if (!board.board_listens()) return fail(EADR);
      board.end_commands();
      talker = board.talking_device();
      // In serial poll mode, a board read returns the addressed talker's status byte as a single
      // byte with END instead of data.
      if (board.serial_poll_mode() && talker && count > 0) {
        bytes[0] = static_cast<char>(talker->serial_poll());
        Status status = impl_->done(*target, END);
        status.cnt = 1;
        return status;
      }
    }
    Session settings = *target->session;  // the descriptor may go while the read waits
    Status piece = impl_->read_from(lock, ud, talker, settings, bytes, count);
    if (piece.sta & ERR) return piece;
    // done() is given the copied settings with the board, because target->session may no longer
    // exist after the wait.
    Status status = impl_->done(Impl::Target{&settings, &board}, piece.sta & END);
    status.cnt = piece.cnt;
    return status;
  });
}

Status Bus::clear(int ud) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    if (target->is_board()) return fail(EARG);
    if (auto refused = Impl::command_refused(*target->board)) return *refused;
    // When no device answers at the descriptor's address, the call still succeeds once the command
    // checks pass; trigger below behaves the same way.
    if (BusDevice* device = target->device()) device->clear();
    return impl_->done(*target);
  });
}

Status Bus::trigger(int ud) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    if (target->is_board()) return fail(EARG);
    if (auto refused = Impl::command_refused(*target->board)) return *refused;
    if (BusDevice* device = target->device()) device->trigger();
    return impl_->done(*target);
  });
}

Status Bus::serial_poll(int ud, char* status_byte) {
  return impl_->run_on(ud, [&](Lock& lock, Impl::Target* target) {
    if (target->is_board() || !status_byte) return fail(EARG);
    if (auto refused = Impl::command_refused(*target->board)) return *refused;
    BusDevice* device = target->device();
    if (!device) {
      // Nobody answers the poll: the board waits out the serial poll timeout.
      int timeout = target->session->ask(IbcSPollTime).value_or(T1s);
      impl_->wait_until(
          lock, timeout, [&](Clock::time_point) { return !impl_->alive(ud); },
          [] { return std::optional<Clock::time_point>{}; });
      return impl_->alive(ud) ? fail(EABO, TIMO) : fail(kUnknownDescriptor);
    }
    *status_byte = static_cast<char>(device->serial_poll());
    return impl_->done(*target);
  });
}

Status Bus::wait(int ud, int mask) {
  return impl_->run_on(ud, [&](Lock& lock, Impl::Target* target) {
    // Only bits valid for the descriptor kind may be asked for; mask 0 returns the current status
    // without waiting.
    if (mask & ~(target->is_board() ? kBoardWaitMask : kDeviceWaitMask)) return fail(EARG);
    if (mask == 0) return impl_->done(*target);
    // Without TIMO in the mask the real library would wait for ever; the simulation
    // still ends the wait at the descriptor's timeout so that no caller can hang.
    int timeout = target->session->timeout_code();
    bool met = impl_->wait_until(
        lock, timeout,
        [&](Clock::time_point) {
          if (!impl_->alive(ud)) return true;
          // The alive() test comes first, so a closed descriptor's target is never read. TIMO in
          // the mask never counts as met, and a mask holding CMPL is met at once, since done()
          // always sets CMPL.
          return (impl_->done(*target).sta & mask & ~TIMO) != 0;
        },
        [] { return std::optional<Clock::time_point>{}; });
    if (!impl_->alive(ud)) return fail(kUnknownDescriptor);
    // TIMO is added to the status only when the wait ran out before any asked-for bit appeared.
    return impl_->done(*target, met ? 0 : TIMO);
  });
}

Status Bus::local(int ud) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    // A board descriptor always succeeds; a device descriptor needs only the command checks, and
    // no local or remote state changes either way.
    if (!target->is_board()) {
      if (auto refused = Impl::command_refused(*target->board)) return *refused;
    }
    return impl_->done(*target);
  });
}

Status Bus::ask(int ud, int option, int* value) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    if (!value) return fail(EARG);
    Board& board = *target->board;
    // A board setting asked through a device descriptor is refused, as by the Linux
    // library: the board descriptor answers for it.
    std::optional<int> answer;
    if (target->is_board())
      answer = option == IbcSRE ? std::optional<int>(board.remote_enable() ? 1 : 0) : board.session().ask(option);
    else
      answer = option == IbcBNA ? std::optional<int>(board.index()) : target->session->ask(option);
    if (!answer) return fail(EARG);
    *value = *answer;
    return impl_->done(*target);
  });
}

Status Bus::configure(int ud, int option, int value) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    std::optional<int> previous;
    // IbcSRE on a board changes REN and needs the system controller; on a device it goes to the
    // device's settings like any other option.
    if (option == IbcSRE && target->is_board()) {
      if (!target->board->system_controller()) return fail(ESAC);
      previous = target->board->remote_enable() ? 1 : 0;
      target->board->set_remote_enable(value != 0);
    } else if (option == IbcBNA) {
      // IbcBNA moves only a device descriptor, and only to a board that exists.
      if (target->is_board()) return fail(EARG);
      if (value < 0 || value >= kBoardDescriptors || !impl_->board(value)) return fail(ENEB);
      previous = target->session->board();
      target->session->move_to_board(value);
    } else if ((option == IbcPPC || option == IbcPP2) && target->is_board()) {
      return fail(ECAP);  // the simulated boards have no parallel poll
    } else if (option == IbcDMA && target->is_board() && value != 0) {
      return fail(ECAP);  // nor DMA
    } else {
      previous = target->session->configure(option, value);
    }
    // An option that neither branch nor the settings know is refused with EARG.
    if (!previous) return fail(EARG);
    Status status = impl_->done(*target);
    // The previous value travels in the error field, so a successful configure returns it as err.
    status.err = *previous;
    return status;
  });
}

Status Bus::set_timeout(int ud, int code) { return configure(ud, IbcTMO, code); }
Status Bus::set_eot(int ud, int on) { return configure(ud, IbcEOT, on != 0 ? 1 : 0); }

Status Bus::set_eos(int ud, int word) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    auto previous = target->session->set_eos(word);
    if (!previous) return fail(EARG);
    Status status = impl_->done(*target);
    status.err = *previous;
    return status;
  });
}

Status Bus::interface_clear(int ud) {
  // run_on_board refuses device descriptors with EARG, and IFC further needs the system
  // controller.
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (!target->board->system_controller()) return fail(ESAC);
    target->board->interface_clear();
    return impl_->done(*target);
  });
}

Status Bus::remote_enable(int ud, int on) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    Board& board = *target->board;
    if (!board.system_controller()) return fail(ESAC);
    int previous = board.remote_enable() ? 1 : 0;
    board.set_remote_enable(on != 0);
    Status status = impl_->done(*target);
    status.err = previous;
    return status;
  });
}

Status Bus::command(int ud, const void* bytes, long count) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (count < 0 || (!bytes && count > 0)) return fail(EARG);
    Board& board = *target->board;
    if (auto refused = Impl::command_refused(board)) return *refused;
    auto* data = static_cast<const std::uint8_t*>(bytes);
    for (long i = 0; i < count; ++i) board.command(data[i]);
    Status status = impl_->done(Impl::Target{&board.session(), &board});
    // Every byte passes through Board::command, so cnt is the whole count.
    status.cnt = count;
    return status;
  });
}

Status Bus::lines(int ud, short* lines) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (!lines) return fail(EARG);
    *lines = target->board->lines();
    return impl_->done(*target);
  });
}

Status Bus::listener(int ud, int pad, int sad, short* found) {
  return impl_->run_on(ud, [&](Lock&, Impl::Target* target) {
    // sad may be ALL_SAD, which matches a device at any secondary address of pad. Unlike commands,
    // an empty cable is no error here; it just gives found = 0.
    if (!found || !valid_pad(pad) || (sad != ALL_SAD && !Session::valid_sad(sad))) return fail(EARG);
    Board& board = *target->board;
    if (!board.is_controller()) return fail(ECIC);
    bool present = sad == ALL_SAD ? !board.devices_at_pad(pad).empty() : board.device_at(pad, sad) != nullptr;
    *found = present ? 1 : 0;
    return impl_->done(*target);
  });
}

Status Bus::take_control(int ud) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (!target->board->is_controller()) return fail(ECIC);
    target->board->take_attention();
    return impl_->done(*target);
  });
}

Status Bus::go_to_standby(int ud) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (!target->board->is_controller()) return fail(ECIC);
    target->board->end_commands();
    return impl_->done(*target);
  });
}

Status Bus::next_event(int ud, short* event) {
  return impl_->run_on_board(ud, [&](Lock&, Impl::Target* target) {
    if (!event) return fail(EARG);
    // Events come to a board addressed as a device; the simulated boards only control.
    *event = EventNone;
    return impl_->done(*target);
  });
}

Status Bus::parallel_poll(int ud) {
  // Fails with ECAP for every descriptor that resolves.
  return impl_->run_on(ud, [&](Lock&, Impl::Target*) { return fail(ECAP); });
}

Status Bus::queued_polls(int ud, short* count) {
  return impl_->run_on_device(ud, [&](Lock&, Impl::Target* target) {
    if (!count) return fail(EARG);
    Status status = impl_->done(*target);
    *count = (status.sta & RQS) ? 1 : 0;
    return status;
  });
}

Status Bus::find_listeners(int board, const unsigned short* pads, unsigned short* results, int max_results) {
  return impl_->run([&](Lock&) {
    Status error;
    auto target = impl_->resolve_board(board, error);
    if (!target) return error;
    if (!pads || !results || max_results < 0) return fail(EARG);
    if (!target->board->is_controller()) return fail(ECIC);
    std::vector<unsigned short> found;
    std::size_t i = 0;
    // Entries are primary addresses only. Each device found is reported with its own secondary
    // address, so one pad can yield several results.
    for (; i < kMaxAddressList && pads[i] != NOADDR; ++i) {
      if (!valid_pad(static_cast<int>(pads[i]))) return fail(EARG);
      for (BusDevice* device : target->board->devices_at_pad(pads[i]))
        found.push_back(MakeAddr(static_cast<unsigned>(device->pad()), static_cast<unsigned>(device->sad())));
    }
    // Reaching the limit means no NOADDR was found, and the list is refused.
    if (i == kMaxAddressList) return fail(EARG);
    std::size_t stored = std::min(found.size(), static_cast<std::size_t>(max_results));
    std::copy_n(found.begin(), stored, results);
    // Example: with max_results 2 and three devices found, two are stored and the call fails with
    // ETAB but still reports cnt 2.
    Status status = found.size() > stored ? fail(ETAB) : impl_->done(*target);
    status.cnt = static_cast<long>(stored);
    return status;
  });
}

Status Bus::receive(int board, unsigned short address, void* buffer, long count, int termination) {
  return impl_->run([&](Lock& lock) {
    Status error;
    auto target = impl_->resolve_board(board, error);
    if (!target) return error;
    if (!valid_address(address) || count < 0 || (!buffer && count > 0)) return fail(EARG);
    // termination is either STOPend, for END only, or a byte from 0 to 255 that also ends the
    // read.
    if (termination != STOPend && (termination < 0 || termination > 0xFF)) return fail(EARG);
    Board& b = *target->board;
    if (auto refused = Impl::command_refused(b)) return *refused;
    // The board becomes the only listener and the address becomes the talker; then ATN is released
    // so the talker can send.
    b.command(UNL);
    b.command(static_cast<std::uint8_t>(0x20 + b.own_pad()));
    impl_->address(b, address, true);
    b.end_commands();
    // The termination goes into a copy of the board settings, so the board's own end-of-string
    // setting is left unchanged; STOPend clears end-of-string, so only END or the count stops the
    // read.
    Session settings = b.session();
    (void)settings.set_eos(termination == STOPend ? 0 : (REOS | BIN | termination));
    // The board index serves as ud, and alive() always holds for it, so only the timeout ends a
    // wait for an absent talker.
    Status piece = impl_->read_from(lock, board, b.talking_device(), settings, static_cast<char*>(buffer), count);
    if (piece.sta & ERR) return piece;
    Status status = impl_->done(*target, piece.sta & END);
    status.cnt = piece.cnt;
    return status;
  });
}

Status Bus::pass_control(int board, unsigned short address) {
  return impl_->run([&](Lock&) {
    Status error;
    auto target = impl_->resolve_board(board, error);
    if (!target) return error;
    // The board's own pad is refused, since Board::pass_control ignores a talker at the board's
    // pad.
    if (!valid_address(address) || static_cast<int>(GetPAD(address)) == target->board->own_pad()) return fail(EARG);
    if (auto refused = Impl::command_refused(*target->board)) return *refused;
    impl_->address(*target->board, address, true);
    // After TCT the board is no longer controller, so later commands and device transfers fail
    // with ECIC until interface_clear or a board reset restores control.
    target->board->command(TCT);
    return impl_->done(*target);
  });
}

Status Bus::send_ifc(int board) {
  Status error;
  {
    Lock lock(impl_->mutex);
    // The board is resolved here only for its error (EARG outside 0 to 15, ENEB with no board).
    // The lock is released before interface_clear, which takes the non-recursive mutex itself.
    if (!impl_->resolve_board(board, error)) return error;
  }
  return interface_clear(board);
}

Status Bus::trigger_list(int board, const unsigned short* addresses) {
  return impl_->run([&](Lock&) {
    Status error;
    auto target = impl_->resolve_board(board, error);
    if (!target) return error;
    if (!addresses) return fail(EARG);
    std::size_t count = 0;
    while (count < kMaxAddressList && addresses[count] != NOADDR) {
      if (!valid_address(addresses[count])) return fail(EARG);
      ++count;
    }
    if (count == kMaxAddressList) return fail(EARG);
    Board& b = *target->board;
    if (auto refused = Impl::command_refused(b)) return *refused;
    // An empty list triggers whoever is addressed to listen already.
    if (count > 0) b.command(UNL);
    // Each address is sent as a listen address, so all listed devices are listening together when
    // GET follows.
    for (std::size_t i = 0; i < count; ++i) impl_->address(b, addresses[i], false);
    b.command(GET);
    return impl_->done(*target);
  });
}

Status Bus::trigger_one(int board, unsigned short address) {
  const unsigned short list[] = {address, NOADDR};
  // A NOADDR address passes only the terminator, an empty list, so GET reaches the devices already
  // listening.
  return trigger_list(board, address == NOADDR ? list + 1 : list);
}

}  // namespace gpibsim
