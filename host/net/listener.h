#pragma once
// The HTTP listener shared by the loopback server and the Wi-Fi server: port choice, accept loop,
// one thread per connection; one request and one answer per connection, or (the loopback bridge)
// requests answered in turn on a connection kept open while it is in use.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/net/http.h"
#include "host/platform/sockets.h"
#include "core/result/result.h"

namespace domelia::net {

inline constexpr std::size_t kMaxConnections = limits::kMaxConnections;

struct ListenOptions {
  std::string address = "0.0.0.0";
  // First port tried; 0 means `default_port` when `tries` > 0, else a port chosen by the system.
  std::uint16_t requested_port = 0;
  std::uint16_t default_port = limits::kWifiDefaultPort;
  int tries = limits::kPortTries;       // ports tried from the first one upwards
  bool system_fallback = true;          // bind port 0 when every try failed
  std::string bind_error_prefix = "Impossible d'ouvrir le port Wi-Fi local : ";
  std::size_t max_connections = kMaxConnections;
  std::size_t max_per_address = limits::kMaxConnectionsPerAddress;
  int io_timeout_ms = static_cast<int>(limits::kIoTimeout.count());
  // The whole head must arrive within this time (and within two read timeouts).
  int head_deadline_ms = static_cast<int>(limits::kHeadDeadline.count());
  std::size_t min_body_rate = limits::kMinBodyBytesPerSecond;
  // Largest body read; a larger Content-Length counts as this. The loopback bridge carries whole
  // files and snapshots and takes a larger one.
  std::size_t body_limit = kBodyLimit;
  // A body longer than its cap: cut to the cap and the rest left unread (as with the body limit),
  // or refused with 413 unread.
  bool cut_long_bodies = true;
  // How long a connection stays open waiting for its next request; 0: closed after one answer.
  std::chrono::milliseconds keep_alive_idle{0};
};

using Router = std::function<Response(const Request&)>;

// What the head of a request allows, decided before a byte of its body is read: an answer sent at
// once, or the largest body this request may carry (a longer one is cut to it, or refused with 413
// unread, as the listener's options say).
struct HeadVerdict {
  std::optional<Response> refusal;
  std::size_t body_cap = 0;
  static HeadVerdict refuse(Response r) { return {std::move(r), 0}; }
  static HeadVerdict accept(std::size_t cap) { return {std::nullopt, cap}; }
};
using HeadCheck = std::function<HeadVerdict(const Request&)>;

// How long a request may take to arrive.
struct ReadPace {
  std::chrono::milliseconds io_timeout{limits::kIoTimeout};
  std::chrono::milliseconds head_deadline{limits::kHeadDeadline};
  std::size_t min_body_rate = limits::kMinBodyBytesPerSecond;
};

class Listener {
 public:
  // Binds and configures the listening socket.
  static Result<std::unique_ptr<Listener>> open(const ListenOptions& options);
  ~Listener();

  std::uint16_t port() const { return port_; }
  // Starts the accept loop thread and returns at once. Without a head check every request may
  // carry up to the body limit.
  void start(Router router, HeadCheck check = nullptr);
  // Clears the running flag; the loop notices within one poll pause and closes the socket.
  void request_stop();
  // Waits until the accept loop has ended (the listening socket is then closed).
  void wait_stopped();
  bool running() const { return state_->running.load(); }
  std::size_t active_connections() const { return state_->active.load(); }

 private:
  struct State {
    std::atomic<bool> running{false};
    std::atomic<std::size_t> active{0};
    Router router;
    HeadCheck check;
    std::size_t max_connections = kMaxConnections;
    std::size_t max_per_address = limits::kMaxConnectionsPerAddress;
    ReadPace pace;
    std::size_t body_limit = kBodyLimit;
    bool cut_long_bodies = true;
    std::chrono::milliseconds keep_alive_idle{0};
    // Live connections per remote address, and the turns of bodies being parsed.
    std::mutex mutex;
    std::map<std::string, std::size_t> per_address;
    // Kept connections of each address, each with its mark (busy, idle, evicted): an address at its
    // bound gets a place by closing one of its idle kept connections rather than being dropped.
    std::map<std::string, std::vector<std::shared_ptr<std::atomic<int>>>> kept;
    std::condition_variable turn_freed;
    std::size_t parsing = 0;
  };
  Listener() = default;
  static void accept_loop(std::shared_ptr<State> state, platform::Socket socket);
  static bool admit(State& state, const std::string& address);
  // Frees the place that `admit` took (and forgets the connection's mark).
  static void release(State& state, const std::string& address, const std::shared_ptr<std::atomic<int>>& mark);
  static void handle_connection(std::shared_ptr<State> state, platform::Socket socket, std::string address);
  // Serves one request; true when the connection may carry the next one, whose first bytes, when
  // already received, are left in `carried`.
  static bool serve_one(State& state, platform::Socket& socket, const std::string& address, std::string& carried);
  // Waits for the next request on a kept connection: false when it stays idle too long, the peer
  // closes it or the server stops.
  static bool await_next(const State& state, const platform::Socket& socket, std::atomic<int>& mark);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  platform::Socket socket_;
  std::uint16_t port_ = 0;
  std::thread loop_;
};

// Local IPv4 address that collaborators can reach, or "127.0.0.1".
std::string probe_lan_address();
bool acceptable_lan_address(const std::string& dotted);

// Reads the head of one request (exposed for tests): the whole head must arrive before the head
// deadline (and two read timeouts), however it trickles. `rest` holds on entry the bytes already
// received (a request sent right behind the previous one), and receives the bytes read past the head.
std::optional<Request> read_head(platform::Socket& socket, const ReadPace& pace, std::size_t body_limit,
                                 std::string& rest);
// Reads the body that the head declared, starting from `rest`: it must arrive within a grace time
// plus its length at the minimum rate. A short body is kept as it arrived. Returns the bytes received
// past the body (the start of the next request).
std::string read_body(platform::Socket& socket, Request& request, std::string rest, const ReadPace& pace);
// Both, with no check in between.
std::optional<Request> read_request(platform::Socket& socket, std::size_t body_limit = kBodyLimit,
                                    int io_timeout_ms = static_cast<int>(limits::kIoTimeout.count()));

}  // namespace domelia::net
