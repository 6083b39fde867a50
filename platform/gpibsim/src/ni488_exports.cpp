// The NI-488.2 entry points: each one runs the matching operation of the process's bus
// and publishes its status in the library's status variables.
#include <gpibsim/ni488.h>

#include <gpibsim/bus.h>
#include <gpibsim/process_bus.h>

#include <atomic>

// Process-wide, last call wins, as in the NI and Linux libraries; a caller on several
// threads reads the Thread* functions (or reads these under its own lock, right after
// its call).
int user_ibsta = 0;
int user_iberr = 0;
int user_ibcnt = 0;
long user_ibcntl = 0;

namespace {

using gpibsim::Bus;
using gpibsim::Status;

thread_local Status t_status;
thread_local std::string t_error_text;

template <typename T>
void store(T& variable, T value) {
  std::atomic_ref<T>(variable).store(value, std::memory_order_relaxed);
}

int publish(const Status& status) {
  t_status = status;
  store(user_ibsta, status.sta);
  store(user_iberr, status.err);
  store(user_ibcnt, static_cast<int>(status.cnt));
  store(user_ibcntl, status.cnt);
  return status.sta;
}

template <typename Call>
int call(Call operation) {
  try {
    std::shared_ptr<Bus> bus = gpibsim::process_bus();
    if (!bus) return publish({ERR, EDVR, 0});
    return publish(operation(*bus));
  } catch (...) {
    return publish({ERR, EDVR, 0});
  }
}

}  // namespace

int ThreadIbsta(void) { return t_status.sta; }
int ThreadIberr(void) { return t_status.err; }
int ThreadIbcnt(void) { return static_cast<int>(t_status.cnt); }
long ThreadIbcntl(void) { return t_status.cnt; }

int ibask(int ud, int option, int* value) { return call([&](Bus& bus) { return bus.ask(ud, option, value); }); }
int ibclr(int ud) { return call([&](Bus& bus) { return bus.clear(ud); }); }
int ibcmd(int ud, const void* commands, long count) {
  return call([&](Bus& bus) { return bus.command(ud, commands, count); });
}
int ibconfig(int ud, int option, int value) {
  return call([&](Bus& bus) { return bus.configure(ud, option, value); });
}
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eos) {
  int ud = -1;
  call([&](Bus& bus) { return bus.open_device(board_index, pad, sad, timo, send_eoi, eos, ud); });
  return ud;
}
int ibeos(int ud, int v) { return call([&](Bus& bus) { return bus.set_eos(ud, v); }); }
int ibeot(int ud, int v) { return call([&](Bus& bus) { return bus.set_eot(ud, v); }); }
int ibfindA(const char* name) {
  int ud = -1;
  call([&](Bus& bus) { return bus.find(name, ud); });
  return ud;
}
int iblines(int ud, short* line_status) { return call([&](Bus& bus) { return bus.lines(ud, line_status); }); }
int ibln(int ud, int pad, int sad, short* found_listener) {
  return call([&](Bus& bus) { return bus.listener(ud, pad, sad, found_listener); });
}
int ibloc(int ud) { return call([&](Bus& bus) { return bus.local(ud); }); }
int ibonl(int ud, int online) { return call([&](Bus& bus) { return bus.online(ud, online); }); }
int ibrd(int ud, void* buffer, long count) { return call([&](Bus& bus) { return bus.read(ud, buffer, count); }); }
int ibrsp(int ud, char* spr) { return call([&](Bus& bus) { return bus.serial_poll(ud, spr); }); }
int ibsic(int ud) { return call([&](Bus& bus) { return bus.interface_clear(ud); }); }
int ibsre(int ud, int v) { return call([&](Bus& bus) { return bus.remote_enable(ud, v); }); }
int ibtmo(int ud, int v) { return call([&](Bus& bus) { return bus.set_timeout(ud, v); }); }
int ibtrg(int ud) { return call([&](Bus& bus) { return bus.trigger(ud); }); }
int ibwait(int ud, int mask) { return call([&](Bus& bus) { return bus.wait(ud, mask); }); }
int ibwrt(int ud, const void* buffer, long count) {
  return call([&](Bus& bus) { return bus.write(ud, buffer, count); });
}

void FindLstn(int board, const Addr4882_t pad_list[], Addr4882_t result_list[], int max_results) {
  call([&](Bus& bus) { return bus.find_listeners(board, pad_list, result_list, max_results); });
}
void PassControl(int board, Addr4882_t address) {
  call([&](Bus& bus) { return bus.pass_control(board, address); });
}
void Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
  call([&](Bus& bus) { return bus.receive(board, address, buffer, count, termination); });
}
void SendIFC(int board) { call([&](Bus& bus) { return bus.send_ifc(board); }); }
void Trigger(int board, Addr4882_t address) { call([&](Bus& bus) { return bus.trigger_one(board, address); }); }
void TriggerList(int board, const Addr4882_t address_list[]) {
  call([&](Bus& bus) { return bus.trigger_list(board, address_list); });
}

int gpibsim_reload(void) {
  try {
    t_error_text = gpibsim::reload_process_bus();
  } catch (...) {
    t_error_text = "the bus could not be rebuilt";
  }
  return t_error_text.empty() ? 0 : -1;
}

const char* gpibsim_config_error(void) { return t_error_text.c_str(); }
