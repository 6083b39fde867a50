/*
 * Serves each configured device on its own TCP port. Each instrument has an accepting thread and
 * each connection a thread of its own. A connection's thread splits received bytes at line feeds,
 * hands each message to the instrument's shared BusDevice under its mutex, and sends the whole
 * reply before taking the next message. An eventfd written once by Impl's destructor wakes every
 * poll so the threads return; the destructor then joins them and closes the listeners and the
 * eventfd. start opens a listener per device before any thread runs.
 */
#include <gpibsim/network_front.h>

#include "bus_device.h"
#include "trace_writer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace gpibsim {
namespace {

using Clock = BusDevice::Clock;

// How much of a reply one talk moves; a reply is sent whole once it is all taken.
constexpr long kTalkChunk = 1 << 20;
// A message longer than this without a line feed is not a message: the connection goes.
constexpr std::size_t kMaxMessage = std::size_t{64} << 20;

// strerror's text for an errno value, copied into a std::string.
std::string system_text(int err) { return std::strerror(err); }

// A listening socket on host:port; -1 with *error set.
int listen_on(const std::string& host, int port, std::uint16_t* bound, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV because the service is the port's decimal digits.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    *error = fmt::format("cannot listen on \"{}\": {}", host, ::gai_strerror(rc));
    return -1;
  }
  int fd = -1;
  int err = 0;
  // Each resolved address is tried in turn until one binds and listens; err keeps the errno of the
  // last failure for the message.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
      err = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    *error = fmt::format("cannot listen on \"{}\" port {}: {}", host, port, system_text(err));
    return -1;
  }
  // Reads back the port actually bound, which is the only way to learn it when port 0 let the
  // system choose.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *bound = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return fd;
}

// Loops over partial sends and retries EINTR; MSG_NOSIGNAL turns a closed peer into an error
// return instead of SIGPIPE. Any error or zero-byte send gives false.
bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One served instrument: the bus's device model, shared by every connection to its port.
struct Instrument {
  Instrument(int board, const DeviceConfig& config, TraceWriter* trace) : device(board, config, trace) {}
  std::mutex mutex;
  BusDevice device;
  int listener = -1;
};

}  // namespace

struct NetworkFront::Impl {
  std::unique_ptr<TraceWriter> trace;
  // Threads hold references to the elements, which a std::list never moves.
  std::list<Instrument> instruments;  // stable addresses for the threads
  std::vector<ServedInstrument> served;
  int wake = -1;  // readable once the front stops
  std::atomic<bool> stopping{false};
  std::mutex threads_mutex;
  std::list<std::thread> threads;

  // stopping is set before the eventfd is written, so a thread woken by it sees the flag.
  ~Impl() {
    stopping = true;
    if (wake >= 0) {
      const std::uint64_t one = 1;
      (void)!::write(wake, &one, sizeof one);
    }
    // Connection threads are added by the accepting ones; those end first.
    for (;;) {
      std::list<std::thread> ending;
      {
        std::lock_guard guard(threads_mutex);
        ending.swap(threads);
      }
      if (ending.empty()) break;
      for (auto& t : ending) t.join();
    }
    for (auto& instrument : instruments)
      if (instrument.listener >= 0) ::close(instrument.listener);
    if (wake >= 0) ::close(wake);
  }

  // stopping is checked under the lock the destructor uses to drain the list, so a thread is
  // either added where the destructor will join it or not started.
  void spawn(std::function<void()> body) {
    std::lock_guard guard(threads_mutex);
    if (!stopping) threads.emplace_back(std::move(body));
  }

  void accept_loop(Instrument& instrument) {
    for (;;) {
      pollfd fds[2] = {{instrument.listener, POLLIN, 0}, {wake, POLLIN, 0}};
      // A wait with no timeout; only a connection, the stop signal or an error ends it.
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (stopping || (fds[1].revents & POLLIN)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int connection = ::accept4(instrument.listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      // TCP_NODELAY makes short replies go out at once instead of waiting to be coalesced.
      int one = 1;
      (void)::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // The lambda captures this and the instrument by reference; both outlive the thread because
      // the destructor joins it first.
      spawn([this, &instrument, connection] {
        serve(instrument, connection);
        ::close(connection);
      });
    }
  }

  // Sends the reply to this connection's last message once it can be talked; false when
  // the connection is gone.
  static bool answer(Instrument& instrument, int connection, bool& awaiting) {
    std::string reply;
    {
      std::lock_guard guard(instrument.mutex);
      const auto now = Clock::now();
      // Not ready, either because no reply exists or because a delay fault holds it: nothing is
      // sent, awaiting stays set, and serve polls with a timeout until reply_due.
      if (!instrument.device.can_talk(now)) return true;
      // The stop predicate never fires, so talk ends a piece only at the chunk size or the reply's
      // end, and the loop collects the whole reply, 1 MiB at a time.
      std::string piece(static_cast<std::size_t>(kTalkChunk), '\0');
      for (;;) {
        auto talked = instrument.device.talk(piece.data(), kTalkChunk, [](unsigned char) { return false; });
        reply.append(piece, 0, static_cast<std::size_t>(talked.count));
        if (talked.end) break;
      }
      awaiting = false;
    }
    // Sent after the lock is released, so a slow client cannot hold up other connections to the
    // same device.
    return send_all(connection, reply);
  }

  void serve(Instrument& instrument, int connection) {
    std::string input;
    bool awaiting = false;
    char buffer[64 * 1024];
    for (;;) {
      // -1 waits indefinitely; it is shortened only while a delayed reply is due.
      int wait_ms = -1;
      if (awaiting) {
        std::lock_guard guard(instrument.mutex);
        if (auto due = instrument.device.reply_due()) {
          // Rounded up so the poll never wakes just before the reply is ready: 2.3 ms left gives
          // 3. The clamp keeps it within int and re-checks at least once a minute.
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
          wait_ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
      }
      pollfd fds[2] = {{connection, POLLIN, 0}, {wake, POLLIN, 0}};
      const int ready = ::poll(fds, 2, wait_ms);
      if (stopping || (ready > 0 && (fds[1].revents & POLLIN))) return;
      if (ready < 0 && errno != EINTR) return;
      // POLLHUP and POLLERR also go to recv, which then returns 0 or an error and ends the
      // connection.
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        input.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        // Each complete line, with its line feed, is one message; listen with end false completes
        // the message at that line feed.
        for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1) {
          const std::string_view message(input.data() + start, end + 1 - start);
          {
            std::lock_guard guard(instrument.mutex);
            // A device that does not listen never takes the message.
            if (!instrument.device.accepts(message)) continue;
            instrument.device.listen(message, false, Clock::now());
            awaiting = true;
          }
          // Each reply goes out before the next message is taken, so that queries sent
          // together are all answered, in order.
          if (!answer(instrument, connection, awaiting)) return;
        }
        // Only the consumed lines are removed; an unfinished message stays for the next recv.
        input.erase(0, start);
        if (input.size() > kMaxMessage) return;
      }
      // Reached after the poll timed out, to send a delayed reply once it is due.
      if (awaiting && !answer(instrument, connection, awaiting)) return;
    }
  }
};

NetworkFront::NetworkFront(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NetworkFront::~NetworkFront() = default;

const std::vector<ServedInstrument>& NetworkFront::instruments() const { return impl_->served; }

// With first_port 0 each listener gets a port the system picks; otherwise ports count up from
// first_port, boards in order and devices in order within each. On any failure impl is destroyed,
// which closes the listeners already opened; no thread has started yet.
std::unique_ptr<NetworkFront> NetworkFront::start(const BusConfig& config, const std::string& trace_path,
                                                  const std::string& host, int first_port, std::string* error) {
  if (first_port < 0 || first_port > 65535) {
    *error = fmt::format("port {} is no TCP port", first_port);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (!trace_path.empty()) {
    impl->trace = std::make_unique<TraceWriter>(trace_path);
    if (!impl->trace->error().empty()) {
      *error = impl->trace->error();
      return nullptr;
    }
  }
  impl->wake = ::eventfd(0, EFD_CLOEXEC);
  if (impl->wake < 0) {
    *error = fmt::format("cannot make the stop signal: {}", system_text(errno));
    return nullptr;
  }
  int port = first_port;
  for (const BoardConfig& board : config.boards) {
    for (const DeviceConfig& device : board.devices) {
      // Checked before each use because port++ may have passed 65535 after the previous device.
      if (first_port != 0 && port > 65535) {
        *error = "more instruments than ports after the first one";
        return nullptr;
      }
      Instrument& instrument = impl->instruments.emplace_back(board.board, device, impl->trace.get());
      std::uint16_t bound = 0;
      instrument.listener = listen_on(host, first_port == 0 ? 0 : port++, &bound, error);
      if (instrument.listener < 0) return nullptr;
      // The same resource-name form BusDevice uses for its trace name.
      const std::string name = device.sad ? fmt::format("GPIB{}::{}::{}", board.board, device.pad, *device.sad)
                                          : fmt::format("GPIB{}::{}", board.board, device.pad);
      impl->served.push_back({name, device.instrument.model, bound});
    }
  }
  // Threads start only once every listener exists, so the failure paths above never have threads
  // to stop. The raw pointer stays valid because moving the unique_ptr into NetworkFront does not
  // move Impl.
  for (Instrument& instrument : impl->instruments) impl->spawn([raw = impl.get(), &instrument] { raw->accept_loop(instrument); });
  return std::unique_ptr<NetworkFront>(new NetworkFront(std::move(impl)));
}

}  // namespace gpibsim
