// The simulated GPIB bus: boards, the devices on them and the descriptors open on them,
// with one operation per NI-488.2 call. The exported C entry points are thin glue over
// the bus the process uses; tests may also build a bus of their own from a configuration.
// Every operation is safe to call from several threads; waits (timeouts, slow replies,
// service requests) release the bus while they wait.
#pragma once

#include <gpibsim/config.h>

#include <memory>
#include <string>
#include <string_view>

namespace gpibsim {

// The outcome of one call: status word, error number (meaningful with ERR; after the
// configuration calls the previous value), and the count.
struct Status {
  int sta = 0;
  int err = 0;
  long cnt = 0;
};

class [[gnu::visibility("default")]] Bus {
 public:
  // `trace_path` empty: no trace.
  explicit Bus(const BusConfig& config, const std::string& trace_path = {});
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // Descriptor calls; `ud` out is -1 on failure.
  Status find(const char* name, int& ud);
  Status open_device(int board, int pad, int sad, int timeout, int eot, int eos, int& ud);
  Status online(int ud, int online);

  Status write(int ud, const void* data, long count);
  Status read(int ud, void* buffer, long count);
  Status clear(int ud);
  Status trigger(int ud);
  Status serial_poll(int ud, char* status_byte);
  Status wait(int ud, int mask);
  Status local(int ud);

  Status ask(int ud, int option, int* value);
  Status configure(int ud, int option, int value);
  Status set_timeout(int ud, int code);
  Status set_eos(int ud, int word);
  Status set_eot(int ud, int on);

  // Board calls; a device descriptor is refused with EARG.
  Status interface_clear(int ud);
  Status remote_enable(int ud, int on);
  Status command(int ud, const void* bytes, long count);
  Status lines(int ud, short* lines);
  Status listener(int ud, int pad, int sad, short* found);  // a device descriptor: its board
  Status take_control(int ud);               // ibcac
  Status go_to_standby(int ud);              // ibgts
  Status next_event(int ud, short* event);   // ibevent
  // ibrpp, PPoll and the parallel poll configuration: the boards have no parallel poll.
  Status parallel_poll(int ud);
  // ibspb: the status bytes automatic polling queued for a device (0 or 1).
  Status queued_polls(int ud, short* count);

  // 488.2 calls on a board index; addresses are Addr4882_t values.
  Status find_listeners(int board, const unsigned short* pads, unsigned short* results, int max_results);
  Status receive(int board, unsigned short address, void* buffer, long count, int termination);
  Status pass_control(int board, unsigned short address);
  Status send_ifc(int board);
  Status trigger_list(int board, const unsigned short* addresses);
  Status trigger_one(int board, unsigned short address);

  // Why the trace file named at construction could not be opened (naming it and the
  // reason); empty when it is open or none was named.
  std::string trace_error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gpibsim
