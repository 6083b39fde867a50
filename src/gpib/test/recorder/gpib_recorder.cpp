// A bus library in front of the simulated one: every entry point the GPIB component binds
// is recorded with its arguments and then forwarded, so that tests pin the exact calls an
// operation makes, and a call can be made to fail to show what follows a failure.
#include "gpib_recorder.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <gpibsim/ni488.h>

#include "com/shared_library.h"

namespace {

using Addr = Addr4882_t;

struct Injection {
  std::string name;
  int sta = 0;
  int err = 0;
};

std::mutex g_lock;
std::vector<std::string> g_calls;
std::string g_joined;
std::optional<Injection> g_injection;
// The status of this thread's last call, when that call was an injected failure.
thread_local std::optional<Injection> t_failed;

const com::SharedLibrary& target() {
  static const com::SharedLibrary library = [] {
    auto opened = com::SharedLibrary::open(GPIBSIM_LIBRARY);
    if (!opened) std::abort();
    return std::move(*opened);
  }();
  return library;
}

template <class F>
F* resolve(const char* name) {
  auto* address = reinterpret_cast<F*>(target().symbol(name));
  if (!address) std::abort();
  return address;
}

// Records the call; true when it is to fail instead of being forwarded.
bool record(const char* name, std::string arguments) {
  std::lock_guard guard(g_lock);
  g_calls.push_back(fmt::format("{}({})", name, arguments));
  t_failed.reset();
  if (!g_injection || g_injection->name != name) return false;
  t_failed = std::move(g_injection);
  g_injection.reset();
  return true;
}

// Forwards the call of the entry point `name`, whose type is that of Self, unless it is to
// fail. Descriptor-returning calls (ibdev, ibfindA) fail with -1, the others with the
// injected status word.
template <auto Self, class... Args>
auto forward(const char* name, std::string arguments, Args... args) {
  using F = std::remove_pointer_t<decltype(Self)>;
  using R = std::invoke_result_t<F*, Args...>;
  if (record(name, std::move(arguments))) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      const std::string_view called(name);
      return called == "ibdev" || called == "ibfindA" ? -1 : t_failed->sta;
    }
  }
  return resolve<F>(name)(args...);
}

// Adds what a descriptor-returning call returned to its line: "ibdev(0,7,0,11,1,0)=16".
int with_result(int descriptor) {
  std::lock_guard guard(g_lock);
  if (!g_calls.empty()) g_calls.back() += fmt::format("={}", descriptor);
  return descriptor;
}

std::string bytes(const void* data, long count) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::string text = "[";
  for (long i = 0; i < count && p; ++i) text += fmt::format("{}{:02x}", i ? " " : "", p[i]);
  return text + "]";
}

}  // namespace

extern "C" {
#pragma GCC visibility push(default)

const char* gpib_recorder_calls() {
  std::lock_guard guard(g_lock);
  g_joined.clear();
  for (const auto& call : g_calls) g_joined += call + "\n";
  return g_joined.c_str();
}

void gpib_recorder_clear() {
  std::lock_guard guard(g_lock);
  g_calls.clear();
  g_injection.reset();
}

void gpib_recorder_fail_next(const char* name, int sta, int err) {
  std::lock_guard guard(g_lock);
  g_injection = Injection{name, sta, err};
}

int ThreadIbsta() { return t_failed ? t_failed->sta : resolve<int()>("ThreadIbsta")(); }
int ThreadIberr() { return t_failed ? t_failed->err : resolve<int()>("ThreadIberr")(); }
int ThreadIbcnt() { return t_failed ? 0 : resolve<int()>("ThreadIbcnt")(); }

int ibask(int ud, int option, int* value) {
  return forward<&ibask>("ibask", fmt::format("{},{}", ud, option), ud, option, value);
}
int ibclr(int ud) { return forward<&ibclr>("ibclr", fmt::format("{}", ud), ud); }
int ibcmd(int ud, const void* commands, long count) {
  return forward<&ibcmd>("ibcmd", fmt::format("{},{}", ud, bytes(commands, count)), ud, commands, count);
}
int ibconfig(int ud, int option, int value) {
  return forward<&ibconfig>("ibconfig", fmt::format("{},{},{}", ud, option, value), ud, option, value);
}
int ibdev(int board, int pad, int sad, int timo, int eot, int eos) {
  return with_result(forward<&ibdev>("ibdev", fmt::format("{},{},{},{},{},{}", board, pad, sad, timo, eot, eos), board,
                                     pad, sad, timo, eot, eos));
}
int ibeos(int ud, int v) { return forward<&ibeos>("ibeos", fmt::format("{},{}", ud, v), ud, v); }
int ibeot(int ud, int v) { return forward<&ibeot>("ibeot", fmt::format("{},{}", ud, v), ud, v); }
int ibfindA(const char* name) {
  return with_result(forward<&ibfindA>("ibfindA", fmt::format("\"{}\"", name ? name : ""), name));
}
int iblines(int ud, short* lines) { return forward<&iblines>("iblines", fmt::format("{}", ud), ud, lines); }
int ibln(int ud, int pad, int sad, short* listener) {
  return forward<&ibln>("ibln", fmt::format("{},{},{}", ud, pad, sad), ud, pad, sad, listener);
}
int ibloc(int ud) { return forward<&ibloc>("ibloc", fmt::format("{}", ud), ud); }
int ibonl(int ud, int online) { return forward<&ibonl>("ibonl", fmt::format("{},{}", ud, online), ud, online); }
int ibrd(int ud, void* buffer, long count) {
  return forward<&ibrd>("ibrd", fmt::format("{},{}", ud, count), ud, buffer, count);
}
int ibrsp(int ud, char* status_byte) { return forward<&ibrsp>("ibrsp", fmt::format("{}", ud), ud, status_byte); }
int ibsic(int ud) { return forward<&ibsic>("ibsic", fmt::format("{}", ud), ud); }
int ibsre(int ud, int v) { return forward<&ibsre>("ibsre", fmt::format("{},{}", ud, v), ud, v); }
int ibtmo(int ud, int v) { return forward<&ibtmo>("ibtmo", fmt::format("{},{}", ud, v), ud, v); }
int ibtrg(int ud) { return forward<&ibtrg>("ibtrg", fmt::format("{}", ud), ud); }
int ibwait(int ud, int mask) { return forward<&ibwait>("ibwait", fmt::format("{},{:#x}", ud, mask), ud, mask); }
int ibwrt(int ud, const void* buffer, long count) {
  const std::string_view text(static_cast<const char*>(buffer), buffer ? static_cast<std::size_t>(count) : 0);
  return forward<&ibwrt>("ibwrt", fmt::format("{},\"{}\"", ud, text), ud, buffer, count);
}
void FindLstn(int board, const Addr* pads, Addr* found, int limit) {
  forward<&FindLstn>("FindLstn", fmt::format("{},{}", board, limit), board, pads, found, limit);
}
void PassControl(int board, Addr address) {
  forward<&PassControl>("PassControl", fmt::format("{},{}", board, address), board, address);
}
void Receive(int board, Addr address, void* buffer, long count, int termination) {
  forward<&Receive>("Receive", fmt::format("{},{},{},{}", board, address, count, termination), board, address, buffer,
                    count, termination);
}
void SendIFC(int board) { forward<&SendIFC>("SendIFC", fmt::format("{}", board), board); }
void Trigger(int board, Addr address) {
  forward<&Trigger>("Trigger", fmt::format("{},{:#x}", board, address), board, address);
}
void TriggerList(int board, const Addr* addresses) {
  std::string list;
  // The component ends every list with the "no address" value within 32 entries.
  for (const Addr* a = addresses; a && a < addresses + 32; ++a) {
    list += fmt::format("{}{:#x}", list.empty() ? "" : " ", *a);
    if (*a == 0xFFFF) break;
  }
  forward<&TriggerList>("TriggerList", fmt::format("{},[{}]", board, list), board, addresses);
}

#pragma GCC visibility pop
}
