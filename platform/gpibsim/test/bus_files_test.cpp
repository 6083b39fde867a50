// The files the library opens by the names it is given: the bus configuration
// (QOR_GPIBSIM_CONFIG) and the trace (QOR_GPIBSIM_TRACE). Each case runs in a child with a
// watchdog, so that a file that blocks fails the test instead of stalling the run.
#include "bus_fixture.h"
#include "child_process.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>

namespace gpibsim::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

Ni488& lib() { return Ni488::get(); }

// A fresh folder, removed again at scope end.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "gpibsim-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// Points the library at `config` (none: the default) and `trace` (none: no trace) and
// rebuilds its bus; the reload's error, which it must not print itself, goes to stderr.
int reload(const std::string& config, const std::string& trace) {
  if (config.empty()) unsetenv("QOR_GPIBSIM_CONFIG"); else setenv("QOR_GPIBSIM_CONFIG", config.c_str(), 1);
  if (trace.empty()) unsetenv("QOR_GPIBSIM_TRACE"); else setenv("QOR_GPIBSIM_TRACE", trace.c_str(), 1);
  const int result = lib().gpibsim_reload();
  if (result != 0) std::fprintf(stderr, "reload: %s\n", lib().gpibsim_config_error());
  return result;
}

TEST(bus_files_test, unusable_files_fail_the_reload_with_the_path_and_the_reason) {
  Folder folder;
  const fs::path fifo = folder.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder.path / name) << text;
    return (folder.path / name).string();
  };
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string device = R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, )";
  fs::create_symlink(folder.path / "elsewhere.jsonl", folder.path / "link.jsonl");
  struct Case {
    std::string config, trace, reason;
  };
  const std::vector<Case> cases{
      {fifo.string(), "", "it is a FIFO, not a regular file"},
      {folder.path.string(), "", "it is a folder, not a regular file"},
      {file("deep.json", deep), "", "nested deeper than"},
      // Printing the rejected channel walked the whole nested value.
      {file("deep-channel.json", device + R"("channels": [)" + deep + "]}]}]}"), "", "nested deeper than"},
      {file("huge.json", R"({"boards": [{"board": 1e999999999, "pad": 0}]})"), "", "number overflow"},
      {"", fifo.string(), "it is a FIFO, not a regular file"},
      {"", "/dev/full", "it is a device, not a regular file"},
      {"", (folder.path / "link.jsonl").string(), "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    Child child([&] { return reload(c.config, c.trace) == -1 ? 0 : 1; });
    ChildOutcome outcome = child.wait();
    const std::string& named = c.trace.empty() ? c.config : c.trace;
    EXPECT_FALSE(outcome.hung) << named;
    EXPECT_EQ(outcome.code, 0) << named;
    // Once, by the caller: the library itself prints nothing on a reload.
    EXPECT_THAT(outcome.err, ::testing::StartsWith("reload: " + std::string(c.trace.empty() ? "QOR_GPIBSIM_CONFIG: " : "QOR_GPIBSIM_TRACE: ")));
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(named)) << named;
    EXPECT_THAT(outcome.err, HasSubstr(c.reason)) << named;
  }
  EXPECT_FALSE(fs::exists(folder.path / "elsewhere.jsonl"));
}

// Writes `count` program messages of `size` copies of `letter` to the instrument.
int send_messages(char letter, int count, std::size_t size) {
  const int ud = lib().ibdev(0, 7, NO_SAD, T1s, 1, 0);
  if (ud < 0) return 2;
  const std::string message(size, letter);
  for (int i = 0; i < count; ++i) lib().write(ud, message);
  lib().ibonl(ud, 0);
  return 0;
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Each line of a long message is one write on an appending descriptor: two processes
// tracing into one file never tear each other's lines.
TEST(bus_files_test, two_processes_append_whole_lines_to_one_trace) {
  Folder folder;
  const std::string trace = (folder.path / "trace.jsonl").string();
  constexpr int kCount = 600;
  constexpr std::size_t kSize = 5000;  // more than one stdio buffer
  Child a([&] { return reload("", trace) == 0 ? send_messages('A', kCount, kSize) : 1; });
  Child b([&] { return reload("", trace) == 0 ? send_messages('B', kCount, kSize) : 1; });
  EXPECT_EQ(a.wait().code, 0);
  EXPECT_EQ(b.wait().code, 0);
  std::map<char, int> whole;
  int torn = 0;
  for (const std::string& line : lines_of(trace)) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    const std::string data = json.is_object() && json["data"].is_string() ? json["data"].get<std::string>() : "";
    if (data.size() == kSize && data.find_first_not_of(data[0]) == std::string::npos)
      ++whole[data[0]];
    else
      ++torn;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(whole['A'], kCount);
  EXPECT_EQ(whole['B'], kCount);
}

// A trace that stops taking lines (here the file size limit; a full disk alike) is said
// once on stderr; the bus goes on serving, and the lines written before stay whole.
TEST(bus_files_test, a_failed_trace_write_is_reported_once) {
  Folder folder;
  const fs::path trace = folder.path / "trace.jsonl";
  Child child([&] {
    rlimit limit{64 * 1024, 64 * 1024};
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || reload("", trace.string()) != 0) return 1;
    return send_messages('C', 40, 10'000);
  });
  ChildOutcome outcome = child.wait();
  EXPECT_EQ(outcome.code, 0);
  EXPECT_THAT(outcome.err, HasSubstr(trace.string()));
  EXPECT_THAT(outcome.err, HasSubstr("File too large"));
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  std::vector<std::string> lines = lines_of(trace);
  ASSERT_GE(lines.size(), 2u);
  lines.pop_back();  // the line cut by the limit
  for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line.substr(0, 80);
}

}  // namespace
}  // namespace gpibsim::test
