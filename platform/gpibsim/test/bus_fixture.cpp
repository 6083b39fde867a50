/*
 * Loads the simulator library once per process with dlopen and fills an Ni488 table of function
 * and variable pointers from its exported names; every helper here calls through that table.
 * BusSetup writes a configuration into a fresh temporary folder, sets the two environment
 * variables that name the configuration and the trace, and then calls gpibsim_reload, which builds
 * the bus from them. Its destructor clears both variables and reloads again, so the default bus
 * without a trace comes back before the folder is removed. Device pairs an ibdev with the ibonl
 * that closes it.
 */
#include "bus_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace gpibsim::test {
namespace {

// Looks up one export and stores it cast to the slot's own pointer type; a missing name throws, so
// a library lacking any entry point fails while loading rather than on its first call.
template <typename T>
void bind(void* library, T& slot, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) throw std::runtime_error(std::string("missing export ") + name);
  slot = reinterpret_cast<T>(symbol);
}

Ni488 load() {
  // RTLD_NOW resolves every symbol inside dlopen, so an unresolved dependency fails here with
  // dlerror's text; RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* library = dlopen(GPIBSIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(dlerror());
  Ni488 lib{};
  // The three status variables are data exports: these slots receive their addresses and are read
  // as *lib().ibsta and so on.
  bind(library, lib.ibsta, "user_ibsta");
  bind(library, lib.iberr, "user_iberr");
  bind(library, lib.ibcnt, "user_ibcnt");
  bind(library, lib.ThreadIbsta, "ThreadIbsta");
  bind(library, lib.ThreadIberr, "ThreadIberr");
  bind(library, lib.ThreadIbcntl, "ThreadIbcntl");
  bind(library, lib.ibask, "ibask");
  bind(library, lib.ibclr, "ibclr");
  bind(library, lib.ibcmd, "ibcmd");
  bind(library, lib.ibconfig, "ibconfig");
  bind(library, lib.ibdev, "ibdev");
  bind(library, lib.ibeos, "ibeos");
  bind(library, lib.ibeot, "ibeot");
  bind(library, lib.ibfindA, "ibfindA");
  bind(library, lib.iblines, "iblines");
  bind(library, lib.ibln, "ibln");
  bind(library, lib.ibloc, "ibloc");
  bind(library, lib.ibonl, "ibonl");
  bind(library, lib.ibrd, "ibrd");
  bind(library, lib.ibrsp, "ibrsp");
  bind(library, lib.ibsic, "ibsic");
  bind(library, lib.ibsre, "ibsre");
  bind(library, lib.ibtmo, "ibtmo");
  bind(library, lib.ibtrg, "ibtrg");
  bind(library, lib.ibwait, "ibwait");
  bind(library, lib.ibwrt, "ibwrt");
  bind(library, lib.FindLstn, "FindLstn");
  bind(library, lib.PassControl, "PassControl");
  bind(library, lib.Receive, "Receive");
  bind(library, lib.SendIFC, "SendIFC");
  bind(library, lib.Trigger, "Trigger");
  bind(library, lib.TriggerList, "TriggerList");
  bind(library, lib.gpibsim_reload, "gpibsim_reload");
  bind(library, lib.gpibsim_config_error, "gpibsim_config_error");
  return lib;
}

}  // namespace

Ni488& Ni488::get() {
  // A function-local static is initialized once, even with several threads calling; if load()
  // throws, the next call tries again.
  static Ni488 lib = load();
  return lib;
}

std::string Ni488::read(int ud, long count, int* status) {
  // The buffer starts at the full count and is cut to ThreadIbcntl, the calling thread's byte
  // count of this ibrd, so another thread's call cannot change it: 1024 asked and 40 sent leaves
  // 40 bytes.
  std::string buffer(static_cast<std::size_t>(count), '\0');
  int sta = ibrd(ud, buffer.data(), count);
  if (status) *status = sta;
  buffer.resize(static_cast<std::size_t>(ThreadIbcntl()));
  return buffer;
}

std::string Ni488::read_all(int ud, long chunk, std::vector<long>* pieces) {
  std::string all;
  for (;;) {
    int status = 0;
    std::string piece = read(ud, chunk, &status);
    all += piece;
    if (pieces) pieces->push_back(static_cast<long>(piece.size()));
    // END or ERR ends the loop, and so does an empty piece, so a read that delivers nothing
    // without either bit cannot spin forever; a timeout sets ERR and stops it too.
    if ((status & (END | ERR)) || piece.empty()) return all;
  }
}

BusSetup::BusSetup(const std::string& config_json, bool trace) {
  // mkdtemp rewrites the XXXXXX in place, hence the mutable copy of the pattern.
  std::string pattern = (std::filesystem::temp_directory_path() / "gpibsim-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (config_json.empty()) {
    unsetenv("QOR_GPIBSIM_CONFIG");
  } else {
    std::ofstream(folder_ / "bus.json") << config_json;
    setenv("QOR_GPIBSIM_CONFIG", (folder_ / "bus.json").c_str(), 1);
  }
  // Only the path is set; the trace file itself is created when the reload opens it for appending.
  if (trace)
    setenv("QOR_GPIBSIM_TRACE", trace_path().c_str(), 1);
  else
    unsetenv("QOR_GPIBSIM_TRACE");
  // EXPECT rather than ASSERT because a constructor cannot return from a fatal assertion; a failed
  // reload is reported with its reason and the test goes on.
  EXPECT_EQ(Ni488::get().gpibsim_reload(), 0) << Ni488::get().gpibsim_config_error();
}

BusSetup::~BusSetup() {
  // The reload's result is ignored here: with both variables unset it rebuilds the default bus.
  unsetenv("QOR_GPIBSIM_CONFIG");
  unsetenv("QOR_GPIBSIM_TRACE");
  Ni488::get().gpibsim_reload();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> BusSetup::trace_lines() const {
  std::ifstream file(trace_path());
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

Device::Device(int pad, int timeout, int board)
    : ud_(Ni488::get().ibdev(board, pad, NO_SAD, timeout, 1, 0)) {
  // A failed ibdev leaves ud_ negative, and the destructor then skips ibonl.
  EXPECT_GE(ud_, 0) << "ibdev failed, iberr " << Ni488::get().ThreadIberr();
}

Device::~Device() {
  if (ud_ >= 0) Ni488::get().ibonl(ud_, 0);
}

}  // namespace gpibsim::test
