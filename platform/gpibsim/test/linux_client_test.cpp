// The library as a third-party client of the Linux GPIB library meets it: loaded by the
// name libgpib.so.0, every name of that library's API bound with no fallback, and the
// status word, error number and count checked after each call, read from the status
// variables as such clients read them. Also: the exports checked against the built
// library with nm.
#include "linux_gpib_api.h"

#include <gpibsim/ni488.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gpibsim::test {
namespace {

namespace fs = std::filesystem;

// What one call leaves: status word, error number, count.
struct Status {
  int sta;
  int err;
  long cnt;
};

// One device at 7 that requests service on "*OPC", with a board named as on a machine
// whose configuration names it.
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "name": "gpib0", "devices": [
  {"pad": 7, "faults": [{"match": "*OPC", "kind": "srq"}]}]}]})";

// A folder holding libgpib.so.0 (a link to the built library) and the bus configuration.
class Installed {
 public:
  Installed() {
    std::string pattern = (fs::temp_directory_path() / "gpibsim-client-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    fs::create_symlink(GPIBSIM_LIBRARY, folder_ / "libgpib.so.0");
    std::ofstream(folder_ / "bus.json") << kBus;
    setenv("QOR_GPIBSIM_CONFIG", (folder_ / "bus.json").c_str(), 1);
    unsetenv("QOR_GPIBSIM_TRACE");
  }
  ~Installed() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path library() const { return folder_ / "libgpib.so.0"; }

 private:
  fs::path folder_;
};

// The library bound by name, every name of the Linux API resolved up front.
class LinuxGpib {
 public:
  LinuxGpib() {
    handle_ = dlopen(installed_.library().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    for (const ApiName& entry : kLinuxGpibApi) {
      std::string name(entry.name);
      if (void* symbol = dlsym(handle_, name.c_str()))
        symbols_[name] = symbol;
      else
        missing_.push_back(name);
    }
    if (void* reload = dlsym(handle_, "gpibsim_reload")) reinterpret_cast<int (*)()>(reload)();
  }
  ~LinuxGpib() { dlclose(handle_); }

  const std::vector<std::string>& missing() const { return missing_; }

  // A function by its name, typed by the prototype of ni488.h.
  template <typename Pointer>
  Pointer fn(const char* name) const {
    return reinterpret_cast<Pointer>(symbols_.at(name));
  }
  template <typename T>
  T variable(const char* name) const {
    return *static_cast<volatile T*>(symbols_.at(name));
  }

  // The last call's outcome as a client reads it from ibsta, iberr and ibcntl.
  Status status() const { return {variable<int>("ibsta"), variable<int>("iberr"), variable<long>("ibcntl")}; }

 private:
  Installed installed_;
  void* handle_ = nullptr;
  std::map<std::string, void*> symbols_;
  std::vector<std::string> missing_;
};

// Calls through the bound name with the prototype ni488.h declares (nothing is linked).
#define GPIB(name) lib.fn<decltype(&::name)>(#name)

std::string describe(const Status& s) {
  std::ostringstream out;
  out << "ibsta 0x" << std::hex << s.sta << std::dec << " iberr " << s.err << " ibcntl " << s.cnt;
  return out.str();
}

constexpr long kAny = -1;

// One call of a client's session and the status word, error number and count it must
// leave (the error number only matters with ERR; a count of kAny is not checked). The
// board's own bits (CIC, ATN, TACS, LACS) are left out of the comparison.
struct Step {
  const char* what;
  std::function<int()> call;
  Status expected;
};

void run(const LinuxGpib& lib, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    int returned = step.call();
    Status seen = lib.status();
    Status thread{GPIB(ThreadIbsta)(), GPIB(ThreadIberr)(), GPIB(ThreadIbcntl)()};
    EXPECT_EQ(returned & ~(CIC | ATN | TACS | LACS), step.expected.sta) << step.what << ": " << describe(seen);
    if (step.expected.sta & ERR) {
      EXPECT_EQ(seen.err, step.expected.err) << step.what << ": " << describe(seen);
    }
    if (step.expected.cnt != kAny) {
      EXPECT_EQ(seen.cnt, step.expected.cnt) << step.what << ": " << describe(seen);
    }
    EXPECT_EQ(seen.sta, thread.sta) << step.what << ": the variables and the thread's status agree";
    EXPECT_EQ(seen.err, thread.err) << step.what;
    EXPECT_EQ(lib.variable<int>("ibcnt"), static_cast<int>(thread.cnt)) << step.what;
  }
}

TEST(linux_client_test, every_name_of_the_linux_api_binds) {
  LinuxGpib lib;
  EXPECT_THAT(lib.missing(), ::testing::IsEmpty());
  char* version = nullptr;
  GPIB(ibvers)(&version);
  ASSERT_NE(version, nullptr);
  EXPECT_STRNE(version, "");
  EXPECT_STREQ(GPIB(gpib_error_string)(EARG), "Invalid argument.");
}

// One session of a client, step by step: each step is one call and the status word,
// error number and count it leaves (the error number only matters with ERR, the count
// only where the step says).
TEST(linux_client_test, status_error_and_count_after_each_call) {
  LinuxGpib lib;
  int board = GPIB(ibfind)("gpib0");
  ASSERT_EQ(board, 0);
  int scope = GPIB(ibdev)(0, 7, NO_SAD, T300ms, 1, 0);
  int nobody = GPIB(ibdev)(0, 9, NO_SAD, T100ms, 1, 0);
  ASSERT_GE(scope, 16);
  char buffer[256] = {};
  char spoll = 0;
  short value = 0;
  auto write = [&](int ud, const char* text) { return GPIB(ibwrt)(ud, text, static_cast<long>(std::strlen(text))); };
  run(lib, {
      {"board names are compared exactly",
       [&] {
         EXPECT_EQ(GPIB(ibfind)("GPIB0"), -1);
         return GPIB(ThreadIbsta)();
       },
       {ERR | CMPL, EDVR, kAny}},
      {"query sent", [&] { return write(scope, "*OPC?"); }, {CMPL, 0, 5}},
      {"its reply read whole", [&] { return GPIB(ibrd)(scope, buffer, sizeof buffer); }, {END | CMPL, 0, 2}},
      {"another query sent", [&] { return write(scope, "*IDN?"); }, {CMPL, 0, 5}},
      {"short read: no END", [&] { return GPIB(ibrd)(scope, buffer, 4); }, {CMPL, 0, 4}},
      {"serial poll shows the unread reply",
       [&] {
         int sta = GPIB(ibrsp)(scope, &spoll);
         EXPECT_EQ(spoll & MAV, MAV);
         return sta;
       },
       {CMPL, 0, kAny}},
      {"clear drops it", [&] { return GPIB(ibclr)(scope); }, {CMPL, 0, kAny}},
      {"timeout with nothing to read", [&] { return GPIB(ibrd)(scope, buffer, sizeof buffer); },
       {ERR | TIMO | CMPL, EABO, 0}},
      {"a successful call clears iberr", [&] { return write(scope, "*CLS"); }, {CMPL, 0, 4}},
      {"no listener", [&] { return write(nobody, "*CLS"); }, {ERR | CMPL, ENOL, 0}},
      {"unknown descriptor", [&] { return GPIB(ibclr)(4000); }, {ERR | CMPL, EARG, kAny}},
      {"negative descriptor", [&] { return GPIB(ibrd)(-1, buffer, 1); }, {ERR | CMPL, EARG, kAny}},
      {"interface clear on a device descriptor", [&] { return GPIB(ibsic)(scope); }, {ERR | CMPL, EARG, kAny}},
      {"remote enable on a device descriptor", [&] { return GPIB(ibsre)(scope, 1); }, {ERR | CMPL, EARG, kAny}},
      {"bus lines on a device descriptor", [&] { return GPIB(iblines)(scope, &value); }, {ERR | CMPL, EARG, kAny}},
      {"board option on a device descriptor", [&] { int v; return GPIB(ibask)(scope, IbaSC, &v); },
       {ERR | CMPL, EARG, kAny}},
      {"parallel poll", [&] { return GPIB(ibrpp)(board, buffer); }, {ERR | CMPL, ECAP, kAny}},
      {"DMA switched on", [&] { return GPIB(ibdma)(board, 1); }, {ERR | CMPL, ECAP, kAny}},
      {"asynchronous write completes at once", [&] { return GPIB(ibwrta)(scope, "*CLS", 4); }, {CMPL, 0, 4}},
      {"waiting for completion returns at once", [&] { return GPIB(ibwait)(scope, CMPL); }, {CMPL, 0, kAny}},
      {"service request: autopoll off, no RQS", [&] { write(scope, "*OPC"); return GPIB(ibwait)(scope, RQS | TIMO); },
       {TIMO | CMPL, 0, kAny}},
      {"autopoll on for the board", [&] { return GPIB(ibconfig)(board, IbcAUTOPOLL, 1) & ~(CIC | ATN | TACS | LACS); },
       {CMPL, 0, kAny}},
      {"the request shows as RQS", [&] { return GPIB(ibwait)(scope, RQS | TIMO); }, {RQS | CMPL, 0, kAny}},
      {"one status byte queued", [&] { return GPIB(ibspb)(scope, &value) | (value == 1 ? 0 : ERR); }, {RQS | CMPL, 0, kAny}},
      {"the serial poll takes it",
       [&] {
         int sta = GPIB(ibrsp)(scope, &spoll);
         EXPECT_EQ(spoll & IbStbRQS, IbStbRQS);
         return sta;
       },
       {CMPL, 0, kAny}},
  });
  GPIB(ibonl)(scope, 0);
  GPIB(ibonl)(nobody, 0);
  GPIB(ibonl)(board, 0);
}

// The 488.2 routines and the file calls, as a client of the multi-device API uses them.
TEST(linux_client_test, routines_address_poll_clear_and_transfer_files) {
  LinuxGpib lib;
  const Addr4882_t scope = MakeAddr(7, NO_SAD);
  const Addr4882_t scope_only[] = {scope, NOADDR};
  const Addr4882_t nobody[] = {MakeAddr(9, NO_SAD), NOADDR};
  const Addr4882_t none[] = {NOADDR};
  auto last = [&] { return GPIB(ThreadIbsta)(); };
  char reply[256] = {};
  short result = -1;
  short results[2] = {-1, -1};
  short lines = 0;
  std::string folder = ::testing::TempDir() + "gpibsim-client-files-" + std::to_string(getpid());
  fs::create_directories(folder);
  std::ofstream(folder + "/query.txt") << "*IDN?";
  int ud = GPIB(ibdev)(0, 7, NO_SAD, T1s, 1, 0);
  run(lib, {
      {"Send with a line feed and EOI", [&] { GPIB(Send)(0, scope, "*IDN?", 5, NLend); return last(); }, {CMPL, 0, 6}},
      {"ReadStatusByte sees the reply waiting",
       [&] {
         GPIB(ReadStatusByte)(0, scope, &result);
         EXPECT_EQ(result & MAV, MAV);
         return last();
       },
       {CMPL, 0, kAny}},
      {"Receive until END",
       [&] {
         GPIB(Receive)(0, scope, reply, sizeof reply - 1, STOPend);
         EXPECT_NE(std::string(reply).find("47310B"), std::string::npos) << reply;
         return last();
       },
       {END | CMPL, 0, kAny}},
      {"DevClear drops an unread reply",
       [&] {
         GPIB(Send)(0, scope, "*IDN?", 5, NLend);
         GPIB(DevClear)(0, scope);
         GPIB(ReadStatusByte)(0, scope, &result);
         EXPECT_EQ(result & MAV, 0);
         return last();
       },
       {CMPL, 0, kAny}},
      {"AllSpoll counts the polled devices", [&] { GPIB(AllSpoll)(0, scope_only, results); return last(); },
       {CMPL, 0, 1}},
      {"FindRQS with nobody asking: ETAB", [&] { GPIB(FindRQS)(0, scope_only, &result); return last(); },
       {ERR | CMPL, ETAB, 1}},
      {"FindRQS finds the device asking",
       [&] {
         GPIB(Send)(0, scope, "*OPC", 4, NLend);
         GPIB(FindRQS)(0, scope_only, &result);
         EXPECT_EQ(result & IbStbRQS, IbStbRQS);
         return last();
       },
       {CMPL, 0, 0}},
      {"TestSys: the self test passes", [&] { GPIB(TestSys)(0, scope_only, results); return last(); }, {CMPL, 0, 0}},
      {"Send to nobody", [&] { GPIB(Send)(0, nobody[0], "*CLS", 4, DABend); return last(); }, {ERR | CMPL, ENOL, kAny}},
      {"a list without its end is refused", [&] { GPIB(SendSetup)(0, none); return last(); }, {ERR | CMPL, EARG, kAny}},
      {"EnableRemote asserts REN",
       [&] {
         GPIB(EnableRemote)(0, scope_only);
         GPIB(iblines)(0, &lines);
         EXPECT_EQ(lines & BusREN, BusREN);
         return last();
       },
       {CMPL, 0, kAny}},
      {"EnableLocal of nobody in particular releases it",
       [&] {
         GPIB(EnableLocal)(0, none);
         GPIB(iblines)(0, &lines);
         EXPECT_EQ(lines & BusREN, 0);
         return last();
       },
       {CMPL, 0, kAny}},
      {"a routine on a device descriptor", [&] { GPIB(SendLLO)(ud); return last(); }, {ERR | CMPL, EARG, kAny}},
      {"ibwrtf sends a file", [&] { return GPIB(ibwrtf)(ud, (folder + "/query.txt").c_str()); }, {CMPL, 0, 5}},
      {"ibrdf keeps the reply in a file",
       [&] {
         int sta = GPIB(ibrdf)(ud, (folder + "/reply.txt").c_str());
         std::ifstream file(folder + "/reply.txt");
         std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
         EXPECT_NE(kept.find("47310B"), std::string::npos) << kept;
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(fs::status(folder + "/reply.txt").permissions(), fs::perms::all & ~fs::perms(mask | 0111));
         return sta;
       },
       {END | CMPL, 0, kAny}},
      {"ibrdf over a file keeps the file's mode",
       [&] {
         const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
         fs::permissions(folder + "/reply.txt", mode);
         GPIB(ibwrtf)(ud, (folder + "/query.txt").c_str());
         int sta = GPIB(ibrdf)(ud, (folder + "/reply.txt").c_str());
         EXPECT_EQ(fs::status(folder + "/reply.txt").permissions(), mode);
         return sta;
       },
       {END | CMPL, 0, kAny}},
      {"ibwrtf of a folder", [&] { return GPIB(ibwrtf)(ud, folder.c_str()); }, {ERR | CMPL, EFSO, EINVAL}},
      {"ibwrtf of a missing file", [&] { return GPIB(ibwrtf)(ud, (folder + "/none").c_str()); },
       {ERR | CMPL, EFSO, ENOENT}},
      {"ibbna moves the device to a board by name", [&] { return GPIB(ibbna)(ud, "gpib0"); }, {CMPL, 0, kAny}},
      {"ibbna of an unknown board name", [&] { return GPIB(ibbna)(ud, "gpib7"); }, {ERR | CMPL, EARG, kAny}},
  });
  GPIB(ibonl)(ud, 0);
  fs::remove_all(folder);
}

// What the built library exports with C names is exactly the Linux API and our own list.
TEST(linux_client_test, exports_match_the_list) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("nm -D --defined-only " GPIBSIM_LIBRARY, "r"), pclose);
  ASSERT_TRUE(pipe);
  std::map<std::string, char> exported;  // C names and their nm type letter
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name) || name.starts_with("_Z") || name.starts_with("_")) continue;
    exported[name] = type[0];
  }
  ASSERT_FALSE(exported.empty()) << "nm printed nothing for " << GPIBSIM_LIBRARY;
  std::set<std::string> listed;
  for (const auto& list : {std::span<const ApiName>(kLinuxGpibApi), std::span<const ApiName>(kOwnExports)}) {
    for (const ApiName& entry : list) {
      std::string name(entry.name);
      listed.insert(name);
      auto it = exported.find(name);
      ASSERT_NE(it, exported.end()) << name << " is not exported";
      bool is_function = it->second == 'T' || it->second == 'W';
      EXPECT_EQ(is_function, entry.kind == Symbol::function) << name << " has nm type " << it->second;
    }
  }
  for (const auto& [name, type] : exported) EXPECT_TRUE(listed.count(name)) << name << " is exported but not listed";
}

}  // namespace
}  // namespace gpibsim::test
