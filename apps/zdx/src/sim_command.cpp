/*
 * Implements sim serve. It finds the simulated bus library in zdx's library folder and installs it
 * with the same checks as --sim. It loads the library, binds four C functions by name, and starts
 * the network front on the --listen address. It prints one TCPIP socket resource name per served
 * instrument, then sleeps until SIGINT or SIGTERM sets a flag, and stops the front. listen_address
 * parses and checks the HOST:PORT text.
 */
#include "sim_command.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "com/quoted_text.h"
#include "com/shared_library.h"
#include "launch/failure.h"
#include "launch/launch.h"
#include "launch/registration_bootstrap.h"
#include "launch/simulated_bus.h"
#include "usage_error.h"

namespace zdx {

namespace {

using launch::Failure;

// The simulator's network front (C linkage), bound by name as the GPIB component binds the
// bus: a zdx for real hardware never needs the simulator.
using StartFunction = void* (*)(const char* host, int first_port);
using TextFunction = const char* (*)();
using ListingFunction = const char* (*)(void* front);
using StopFunction = void (*)(void* front);

// A volatile sig_atomic_t is the kind of object a signal handler may write; serve's loop polls it.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void on_interrupt(int) { g_interrupted = 1; }

template <class F>
F bound(const com::SharedLibrary& library, const char* name, const std::filesystem::path& path) {
  auto* symbol = reinterpret_cast<F>(library.symbol(name));
  if (!symbol)
    throw Failure(com::CO_E_DLLNOTFOUND,
                  {fmt::format("The library {} is not the simulated GPIB bus with a network front (no {}).", path.string(), name)});
  return symbol;
}

// "GPIB0::7 47310B 5025" lines of the front, as the names to connect to.
std::string served_lines(const std::string& listing, const std::string& host) {
  // An IPv6 host is bracketed so its colons stay apart from the port: "::1" is shown as "[::1]".
  const std::string shown_host = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::string text;
  std::size_t start = 0;
  for (std::size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = listing.substr(start, end - start);
    const std::size_t last = line.rfind(' ');
    if (last == std::string::npos) continue;
    text += fmt::format("{} served as TCPIP0::{}::{}::SOCKET\n", line.substr(0, last), shown_host, line.substr(last + 1));
  }
  return text;
}

void serve(const Settings& settings, Output& output) {
  const ListenAddress address = listen_address(settings.listen.value_or(std::string(kDefaultListen)));
  const auto path = launch::RegistrationBootstrap(launch::program_installation()).library_folder() /
                    launch::simulated_bus_library();
  // The same checks as --sim: a configuration that cannot be used is told before a port opens.
  launch::SimulatedBus(path).install(settings.sim_config);
  std::string reason;
  auto library = com::SharedLibrary::open(path.string(), &reason);
  if (!library) throw Failure(library.hr(), {fmt::format("The simulated GPIB bus library {} cannot be loaded.", path.string()), reason});
  auto start = bound<StartFunction>(*library, "gpibsim_serve_start", path);
  auto error = bound<TextFunction>(*library, "gpibsim_serve_error", path);
  auto listing = bound<ListingFunction>(*library, "gpibsim_serve_listing", path);
  auto stop = bound<StopFunction>(*library, "gpibsim_serve_stop", path);

  // The handlers are installed before the front starts, so an interrupt arriving once the ports
  // are open still sets the flag.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  void* front = start(address.host.c_str(), address.port);
  if (!front) throw Failure(com::IO_E_FAILED, {"The simulated instruments cannot be served.", error()});
  output.text(served_lines(listing(front), address.host));
  // Whoever started the front (a script, a test) learns the ports at once.
  std::fflush(nullptr);
  while (!g_interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop(front);
}

void run(const Settings& settings, Output& output) {
  const std::string& action = settings.arguments.front();
  if (action != "serve") throw UsageError(fmt::format("unknown sim action {}; the action is serve", com::QuotedText(action)), "sim");
  serve(settings, output);
}

constexpr std::string_view kOptions[] = {"listen"};

}  // namespace

ListenAddress listen_address(std::string_view text) {
  const auto bad = [&] {
    return UsageError(fmt::format("--listen needs HOST:PORT, such as {} or [::1]:5025 (port 0: ports the system picks), not {}",
                                  kDefaultListen, com::QuotedText(text)));
  };
  // The last colon splits host from port, so an IPv6 address keeps its own colons; a colon at
  // position 0 leaves no host.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) throw bad();
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  // A bracketed host needs at least one character inside. An unbracketed host with a colon is
  // refused: "::1:5025" fails, while "[::1]:5025" gives host ::1, port 5025.
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') throw bad();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    throw bad();
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // Refuses empty digits, trailing characters or a value above 65535. from_chars into an unsigned
  // takes no sign, so "-1" fails; "x:0" is accepted with port 0.
  if (port.empty() || ec != std::errc{} || end != port.data() + port.size() || value > 65535) throw bad();
  return {std::string(host), static_cast<std::uint16_t>(value)};
}

const Command& sim_command() {
  static const Command command{
      "sim",
      "serve",
      "serve the simulated instruments on the network until interrupted",
      "serve: serves each simulated instrument (the default bus, or the one --sim-config\n"
      "describes) as a SCPI socket instrument on a TCP port of its own, the first on the\n"
      "--listen port and the next ones after it, until interrupted (Ctrl-C or SIGTERM).\n"
      "Prints the resource name of each, such as TCPIP0::127.0.0.1::5025::SOCKET. It\n"
      "listens on this machine only unless --listen names another address.",
      kOptions,
      1,
      1,
      run};
  return command;
}

}  // namespace zdx
