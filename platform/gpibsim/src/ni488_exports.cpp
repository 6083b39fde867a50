// The traditional calls of the Linux GPIB library: each one runs the matching operation of
// the process's bus and publishes its status in the library's status variables.
#include <gpibsim/ni488.h>

#include "status_variables.h"
#include "user_file.h"

#include <gpibsim/bus.h>
#include <gpibsim/process_bus.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

// Process-wide, last call wins, as in the NI and Linux libraries; a caller on several
// threads reads the Thread* functions (or reads these under its own lock, right after
// its call).
volatile int ibsta = 0;
volatile int iberr = 0;
volatile int ibcnt = 0;
volatile long ibcntl = 0;
int user_ibsta = 0;
int user_iberr = 0;
int user_ibcnt = 0;
long user_ibcntl = 0;

namespace gpibsim {
namespace {

// Thread-local storage kept small: glibc serves a library loaded with dlopen from a small
// static reserve, beyond it from dynamic blocks, and LeakSanitizer crashes at exit on the
// dynamic block of a library that was unloaded again (as the GPIB component unloads us).
thread_local Status t_status;
thread_local Status t_async;  // the last asynchronous call, complete when it returned

template <typename Variable, typename T>
void store(Variable* variable, T value) {
  __atomic_store_n(variable, value, __ATOMIC_RELAXED);
}

template <typename Call>
int call(Call operation) {
  try {
    std::shared_ptr<Bus> bus = process_bus();
    if (!bus) return publish({ERR | CMPL, EDVR, 0});
    return publish(operation(*bus));
  } catch (...) {
    return publish({ERR | CMPL, EDVR, 0});
  }
}

// An asynchronous call completes before it returns: CMPL is set and the counts are final,
// as after ibwait(ud, CMPL) on the Linux library.
template <typename Call>
int call_async(Call operation) {
  int status = call(operation);
  t_async = t_status;
  return status;
}

// A failed file operation: EFSO with errno in the count, as the Linux library reports it.
int file_error(int error) { return publish({ERR | CMPL, EFSO, error}); }

// ibwrtf and ibrdf hold a file's bytes in memory; a larger file is refused.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// A temporary beside `target`, to be renamed over it. It takes the mode of the file it
// replaces (`existing`, when that is a regular file); a new file gets 0666 less the umask,
// as any file the process creates.
int create_beside(const std::string& target, const struct stat& existing, std::string& name) {
  static std::atomic<unsigned> counter{0};
  const bool replaces = S_ISREG(existing.st_mode);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".gpibsim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // Private until it has the mode of the file it replaces: nobody may open it before.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0 && replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      errno = error;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int publish(const Status& status) {
  t_status = status;
  store(&ibsta, status.sta);
  store(&iberr, status.err);
  store(&ibcnt, static_cast<int>(status.cnt));
  store(&ibcntl, status.cnt);
  store(&user_ibsta, status.sta);
  store(&user_iberr, status.err);
  store(&user_ibcnt, static_cast<int>(status.cnt));
  store(&user_ibcntl, status.cnt);
  return status.sta;
}

const Status& thread_status() { return t_status; }

}  // namespace gpibsim

using gpibsim::Bus;
using gpibsim::call;
using gpibsim::call_async;
using gpibsim::Status;

int ThreadIbsta(void) { return gpibsim::t_status.sta; }
int ThreadIberr(void) { return gpibsim::t_status.err; }
int ThreadIbcnt(void) { return static_cast<int>(gpibsim::t_status.cnt); }
long ThreadIbcntl(void) { return gpibsim::t_status.cnt; }
int AsyncIbsta(void) { return gpibsim::t_async.sta & (END | ERR | TIMO | CMPL); }
int AsyncIberr(void) { return gpibsim::t_async.err; }
int AsyncIbcnt(void) { return static_cast<int>(gpibsim::t_async.cnt); }
long AsyncIbcntl(void) { return gpibsim::t_async.cnt; }

int ibask(int ud, int option, int* value) { return call([&](Bus& bus) { return bus.ask(ud, option, value); }); }
int ibbna(int ud, const char* board_name) {
  return call([&](Bus& bus) {
    int board = -1;
    Status found = bus.find(board_name, board);
    if (found.sta & ERR) return Status{ERR | CMPL, EARG, 0};
    return bus.configure(ud, IbcBNA, board);
  });
}
int ibcac(int ud, int) { return call([&](Bus& bus) { return bus.take_control(ud); }); }
int ibclr(int ud) { return call([&](Bus& bus) { return bus.clear(ud); }); }
int ibcmd(int ud, const void* commands, long count) {
  return call([&](Bus& bus) { return bus.command(ud, commands, count); });
}
int ibcmda(int ud, const void* commands, long count) {
  return call_async([&](Bus& bus) { return bus.command(ud, commands, count); });
}
int ibconfig(int ud, int option, int value) {
  return call([&](Bus& bus) { return bus.configure(ud, option, value); });
}
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eos) {
  int ud = -1;
  call([&](Bus& bus) { return bus.open_device(board_index, pad, sad, timo, send_eoi, eos, ud); });
  return ud;
}
int ibdma(int ud, int v) { return ibconfig(ud, IbcDMA, v != 0 ? 1 : 0); }
int ibeos(int ud, int v) { return call([&](Bus& bus) { return bus.set_eos(ud, v); }); }
int ibeot(int ud, int v) { return call([&](Bus& bus) { return bus.set_eot(ud, v); }); }
int ibevent(int ud, short* event) { return call([&](Bus& bus) { return bus.next_event(ud, event); }); }
int ibfind(const char* name) {
  int ud = -1;
  call([&](Bus& bus) { return bus.find(name, ud); });
  return ud;
}
int ibfindA(const char* name) { return ibfind(name); }
int ibgts(int ud, int) { return call([&](Bus& bus) { return bus.go_to_standby(ud); }); }
int ibist(int ud, int ist) { return ibconfig(ud, IbcIst, ist != 0 ? 1 : 0); }
int iblines(int ud, short* line_status) { return call([&](Bus& bus) { return bus.lines(ud, line_status); }); }
int ibln(int ud, int pad, int sad, short* found_listener) {
  return call([&](Bus& bus) { return bus.listener(ud, pad, sad, found_listener); });
}
int ibloc(int ud) { return call([&](Bus& bus) { return bus.local(ud); }); }
int ibonl(int ud, int online) { return call([&](Bus& bus) { return bus.online(ud, online); }); }
int ibpad(int ud, int pad) { return ibconfig(ud, IbcPAD, pad); }
int ibpct(int ud) {
  return call([&](Bus& bus) {
    int board = 0, pad = 0, sad = 0;
    for (auto [option, value] : {std::pair{IbcBNA, &board}, std::pair{IbcPAD, &pad}, std::pair{IbcSAD, &sad}}) {
      Status asked = bus.ask(ud, option, value);
      if (asked.sta & ERR) return asked;
    }
    return bus.pass_control(board, MakeAddr(static_cast<unsigned>(pad), static_cast<unsigned>(sad)));
  });
}
int ibppc(int ud, int) { return call([&](Bus& bus) { return bus.parallel_poll(ud); }); }
int ibrd(int ud, void* buffer, long count) { return call([&](Bus& bus) { return bus.read(ud, buffer, count); }); }
int ibrda(int ud, void* buffer, long count) {
  return call_async([&](Bus& bus) { return bus.read(ud, buffer, count); });
}
int ibrpp(int ud, char*) { return call([&](Bus& bus) { return bus.parallel_poll(ud); }); }
int ibrsc(int ud, int request_control) { return ibconfig(ud, IbcSC, request_control != 0 ? 1 : 0); }
int ibrsp(int ud, char* spr) { return call([&](Bus& bus) { return bus.serial_poll(ud, spr); }); }
int ibrsv(int ud, int status_byte) { return ibconfig(ud, IbcRsv, status_byte); }
int ibrsv2(int ud, int status_byte, int) { return ibconfig(ud, IbcRsv, status_byte); }
int ibsad(int ud, int sad) { return ibconfig(ud, IbcSAD, sad); }
int ibsic(int ud) { return call([&](Bus& bus) { return bus.interface_clear(ud); }); }
int ibspb(int ud, short* sp_bytes) { return call([&](Bus& bus) { return bus.queued_polls(ud, sp_bytes); }); }
int ibsre(int ud, int v) { return call([&](Bus& bus) { return bus.remote_enable(ud, v); }); }
// No asynchronous I/O is ever left running, so there is nothing to stop.
int ibstop(int ud) { return call([&](Bus& bus) { return bus.wait(ud, 0); }); }
int ibtmo(int ud, int v) { return call([&](Bus& bus) { return bus.set_timeout(ud, v); }); }
int ibtrg(int ud) { return call([&](Bus& bus) { return bus.trigger(ud); }); }
int ibwait(int ud, int mask) { return call([&](Bus& bus) { return bus.wait(ud, mask); }); }
int ibwrt(int ud, const void* buffer, long count) {
  return call([&](Bus& bus) { return bus.write(ud, buffer, count); });
}
int ibwrta(int ud, const void* buffer, long count) {
  return call_async([&](Bus& bus) { return bus.write(ud, buffer, count); });
}

// The 488.2 routines the bus runs itself; the others are built from the calls above
// (ni4882_routines.cpp).
void FindLstn(int board, const Addr4882_t pad_list[], Addr4882_t result_list[], int max_results) {
  call([&](Bus& bus) { return bus.find_listeners(board, pad_list, result_list, max_results); });
}
void PassControl(int board, Addr4882_t address) {
  call([&](Bus& bus) { return bus.pass_control(board, address); });
}
void PPoll(int board, short*) { call([&](Bus& bus) { return bus.parallel_poll(board); }); }
void PPollConfig(int board, Addr4882_t, int, int) { call([&](Bus& bus) { return bus.parallel_poll(board); }); }
void PPollUnconfig(int board, const Addr4882_t[]) { call([&](Bus& bus) { return bus.parallel_poll(board); }); }
void Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
  call([&](Bus& bus) { return bus.receive(board, address, buffer, count, termination); });
}
void SendIFC(int board) { call([&](Bus& bus) { return bus.send_ifc(board); }); }
void Trigger(int board, Addr4882_t address) { call([&](Bus& bus) { return bus.trigger_one(board, address); }); }
void TriggerList(int board, const Addr4882_t address_list[]) {
  call([&](Bus& bus) { return bus.trigger_list(board, address_list); });
}

// The file's bytes are written as one ibwrt. Only a regular file is read: a FIFO or a
// device would block the caller or never end.
int ibwrtf(int ud, const char* file_path) {
  if (!file_path) return call([](Bus&) { return Status{ERR | CMPL, EARG, 0}; });
  std::string data;
  int error = 0;
  try {
    (void)gpibsim::read_user_file(file_path, gpibsim::kMaxFileBytes, data, &error);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error) return gpibsim::file_error(error);
  return ibwrt(ud, data.data(), static_cast<long>(data.size()));
}

// Reads until END (or an error) and writes what arrived to the file, through a temporary
// file beside it and a rename, so that a failed read or write never leaves half a file.
int ibrdf(int ud, const char* file_path) {
  if (!file_path) return call([](Bus&) { return Status{ERR | CMPL, EARG, 0}; });
  // Only a regular file is replaced: a device or FIFO named here is refused, not swapped.
  struct stat existing {};
  if (::lstat(file_path, &existing) == 0 && !S_ISREG(existing.st_mode)) return gpibsim::file_error(EINVAL);
  std::string data;
  std::array<char, 65536> chunk;
  Status last;
  do {
    ibrd(ud, chunk.data(), static_cast<long>(chunk.size()));
    last = gpibsim::thread_status();
    data.append(chunk.data(), static_cast<std::size_t>(last.cnt));
  } while (!(last.sta & (END | ERR)) && last.cnt > 0 && data.size() <= gpibsim::kMaxFileBytes);
  if (last.sta & ERR) return gpibsim::publish({last.sta, last.err, static_cast<long>(data.size())});
  if (data.size() > gpibsim::kMaxFileBytes) return gpibsim::file_error(EFBIG);
  std::string pattern;
  int fd = gpibsim::create_beside(file_path, existing, pattern);
  if (fd < 0) return gpibsim::file_error(errno);
  int error = 0;
  for (std::size_t written = 0; written < data.size() && !error;) {
    ssize_t put = ::write(fd, data.data() + written, data.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    else written += static_cast<std::size_t>(put);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(pattern.c_str(), file_path) != 0) error = errno;
  if (error) {
    ::unlink(pattern.c_str());
    return gpibsim::file_error(error);
  }
  return gpibsim::publish({last.sta, 0, static_cast<long>(data.size())});
}

// The API level of the Linux library this one follows.
void ibvers(char** version) {
  static char text[] = "4.3.6";
  if (version) *version = text;
}

const char* gpib_error_string(int error) {
  switch (error) {
    case EDVR: return "A system call has failed.";
    case ECIC: return "Board not controller-in-charge.";
    case ENOL: return "No listeners addressed.";
    case EADR: return "Board not addressed correctly.";
    case EARG: return "Invalid argument.";
    case ESAC: return "Board not system controller.";
    case EABO: return "I/O operation aborted (timeout).";
    case ENEB: return "Non-existent board.";
    case EDMA: return "DMA error.";
    case EOIP: return "Asynchronous I/O in progress.";
    case ECAP: return "Incapable of the requested operation.";
    case EFSO: return "File system error.";
    case EBUS: return "Bus error.";
    case ESTB: return "Serial poll status byte queue overflow.";
    case ESRQ: return "SRQ stuck in on position.";
    case ETAB: return "Table problem.";
    default: return "Unknown error.";
  }
}

int gpibsim_reload(void) {
  try {
    return gpibsim::reload_process_bus().empty() ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

const char* gpibsim_config_error(void) {
  try {
    return gpibsim::process_config_error_text();
  } catch (...) {
    return "the reason cannot be kept: out of memory";
  }
}
