// The library loaded as the GPIB component loads it (dlopen, entry points by name), and
// helpers that put a configuration and a trace file behind it for one test.
#pragma once

#include <gpibsim/ni488.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gpibsim::test {

struct Ni488 {
  int* ibsta;
  int* iberr;
  int* ibcnt;
  int (*ThreadIbsta)();
  int (*ThreadIberr)();
  long (*ThreadIbcntl)();
  int (*ibask)(int, int, int*);
  int (*ibclr)(int);
  int (*ibcmd)(int, const void*, long);
  int (*ibconfig)(int, int, int);
  int (*ibdev)(int, int, int, int, int, int);
  int (*ibeos)(int, int);
  int (*ibeot)(int, int);
  int (*ibfindA)(const char*);
  int (*iblines)(int, short*);
  int (*ibln)(int, int, int, short*);
  int (*ibloc)(int);
  int (*ibonl)(int, int);
  int (*ibrd)(int, void*, long);
  int (*ibrsp)(int, char*);
  int (*ibsic)(int);
  int (*ibsre)(int, int);
  int (*ibtmo)(int, int);
  int (*ibtrg)(int);
  int (*ibwait)(int, int);
  int (*ibwrt)(int, const void*, long);
  void (*FindLstn)(int, const Addr4882_t*, Addr4882_t*, int);
  void (*PassControl)(int, Addr4882_t);
  void (*Receive)(int, Addr4882_t, void*, long, int);
  void (*SendIFC)(int);
  void (*Trigger)(int, Addr4882_t);
  void (*TriggerList)(int, const Addr4882_t*);
  int (*gpibsim_reload)();
  const char* (*gpibsim_config_error)();

  // The library, loaded once per process.
  static Ni488& get();

  // Convenience over the calls above.
  int write(int ud, const std::string& text) { return ibwrt(ud, text.data(), static_cast<long>(text.size())); }
  // One ibrd of up to `count` bytes; the status word in `status` when given.
  std::string read(int ud, long count, int* status = nullptr);
  // Reads pieces of `chunk` bytes until END or an error.
  std::string read_all(int ud, long chunk, std::vector<long>* pieces = nullptr);
};

// A configuration file and a trace file in a fresh folder, made current for the library
// (gpibsim_reload); the default configuration and no trace come back when it goes.
class BusSetup {
 public:
  explicit BusSetup(const std::string& config_json = {}, bool trace = false);
  ~BusSetup();
  BusSetup(const BusSetup&) = delete;
  BusSetup& operator=(const BusSetup&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path trace_path() const { return folder_ / "trace.jsonl"; }
  std::vector<std::string> trace_lines() const;

 private:
  std::filesystem::path folder_;
};

// A device descriptor on board 0 with a short timeout, closed again at scope end.
class Device {
 public:
  Device(int pad, int timeout = T300ms, int board = 0);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  int ud() const { return ud_; }

 private:
  int ud_;
};

}  // namespace gpibsim::test
