// zdx sim serve end to end: the built program serves the simulated instruments on loopback
// ports, another zdx identifies them through the socket component, and an interrupt ends
// the server cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "registry_fixture.h"
#include "zdx_run.h"

namespace {

namespace fs = std::filesystem;
using zdx::test::Outcome;

const fs::path kProgram = ZDX_PROGRAM;

constexpr std::string_view kTwoInstruments = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "serial": "LAN0007"},
  {"pad": 9, "model": "47310A", "serial": "LAN0009", "faults": [{"match": "*IDN?", "kind": "timeout"}]}]}]})";

// A running "zdx sim serve": its standard output is read line by line, and it is ended with
// a signal.
class Server {
 public:
  Server(const std::vector<std::string>& args, const fs::path& folder) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string err = (folder / "serve-stderr").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
      ::setenv("QOR_REGISTRY", folder.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    err_path_ = err;
  }
  ~Server() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The next line of its output, waiting at most 10 s; nothing when it ended or is silent.
  std::optional<std::string> line() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (char c = 0; std::chrono::steady_clock::now() < deadline;) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return text;
      text.push_back(c);
    }
    return std::nullopt;
  }

  // Ends it with sig; its exit code, or -1 when a signal ended it.
  int stop(int sig) {
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err() const {
    std::ifstream in(err_path_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string err_path_;
};

class sim_serve_test : public com::test::RegistryFixture {
 protected:
  Outcome zdx(const std::vector<std::string>& args) {
    return zdx::test::run_program(kProgram.string(), args, zdx::test::clean_environment(dir()), dir());
  }
  std::string config(std::string_view text) {
    auto path = dir() / "bus.json";
    std::ofstream(path) << text;
    return path.string();
  }
};

// The resource name a "GPIB0::7 47310B served as TCPIP0::127.0.0.1::N::SOCKET" line gives.
std::string served_resource(const std::optional<std::string>& line) {
  static const std::regex served(R"(^GPIB0::\d+ 47310[AB] served as (TCPIP0::127\.0\.0\.1::\d+::SOCKET)$)");
  std::smatch match;
  if (!line || !std::regex_match(*line, match, served)) return {};
  return match[1];
}

TEST_F(sim_serve_test, instruments_are_identified_over_tcp_and_an_interrupt_ends_the_server) {
  Server server({"sim", "serve", "--listen", "127.0.0.1:0", "--sim-config", config(kTwoInstruments)}, dir());
  const std::string first = served_resource(server.line());
  const std::string second = served_resource(server.line());
  ASSERT_FALSE(first.empty()) << server.err();
  ASSERT_FALSE(second.empty());

  Outcome identified = zdx({"-r", first, "identify"});
  EXPECT_EQ(identified.exit_code, 0) << identified.err;
  EXPECT_NE(identified.out.find("Serial number: LAN0007"), std::string::npos) << identified.out;
  EXPECT_NE(identified.out.find("Model: 47310B"), std::string::npos);

  // The second instrument keeps its configured fault over the network too.
  Outcome silent = zdx({"-r", second, "--timeout", "300", "identify"});
  EXPECT_EQ(silent.exit_code, 1);
  EXPECT_NE(silent.err.find("Timeout occurred"), std::string::npos) << silent.err;

  EXPECT_EQ(server.stop(SIGTERM), 0) << server.err();
}

TEST_F(sim_serve_test, a_port_in_use_and_a_bad_configuration_fail_before_serving) {
  Server first({"sim", "serve", "--listen", "127.0.0.1:0"}, dir());
  const std::string resource = served_resource(first.line());
  ASSERT_FALSE(resource.empty()) << first.err();
  const std::string port = resource.substr(std::string("TCPIP0::127.0.0.1::").size(),
                                           resource.size() - std::string("TCPIP0::127.0.0.1::").size() - 8);
  Outcome taken = zdx({"sim", "serve", "--listen", "127.0.0.1:" + port});
  EXPECT_EQ(taken.exit_code, 1);
  EXPECT_NE(taken.err.find("cannot listen on \"127.0.0.1\" port " + port), std::string::npos) << taken.err;
  EXPECT_EQ(first.stop(SIGINT), 0);

  Outcome bad = zdx({"sim", "serve", "--sim-config", config(R"({"boards": 3})")});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("cannot be used"), std::string::npos) << bad.err;

  Outcome usage = zdx({"sim", "serve", "--listen", "5025"});
  EXPECT_EQ(usage.exit_code, 2);
}

}  // namespace
