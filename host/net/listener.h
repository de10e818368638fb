#pragma once
// The HTTP listener shared by the loopback server and the Wi-Fi server: port choice, accept loop,
// one short-lived thread per connection, one request and one answer per connection.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "host/net/http.h"
#include "host/platform/sockets.h"

namespace domelia::net {

inline constexpr std::uint16_t kWifiDefaultPort = 47820;
inline constexpr int kPortTries = 10;
inline constexpr std::size_t kMaxConnections = 64;

struct ListenOptions {
  std::string address = "0.0.0.0";
  // First port tried; 0 means `default_port` when `tries` > 0, else a port chosen by the system.
  std::uint16_t requested_port = 0;
  std::uint16_t default_port = kWifiDefaultPort;
  int tries = kPortTries;               // ports tried from the first one upwards
  bool system_fallback = true;          // bind port 0 when every try failed
  std::string bind_error_prefix = "Impossible d'ouvrir le port Wi-Fi local : ";
  std::size_t max_connections = kMaxConnections;
  int io_timeout_ms = 5000;
  // Largest body read; a larger Content-Length counts as this. The loopback bridge carries whole
  // files and snapshots and takes a larger one.
  std::size_t body_limit = kBodyLimit;
};

using Router = std::function<Response(const Request&)>;

class Listener {
 public:
  // Binds and configures the listening socket; an error text on failure.
  static std::variant<std::unique_ptr<Listener>, std::string> open(const ListenOptions& options);
  ~Listener();

  std::uint16_t port() const { return port_; }
  // Starts the accept loop thread and returns at once.
  void start(Router router);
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
    std::size_t max_connections = kMaxConnections;
    int io_timeout_ms = 5000;
    std::size_t body_limit = kBodyLimit;
  };
  Listener() = default;
  static void accept_loop(std::shared_ptr<State> state, platform::Socket socket);
  static void handle_connection(std::shared_ptr<State> state, platform::Socket socket);
  static void serve_one(State& state, platform::Socket& socket);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  platform::Socket socket_;
  std::uint16_t port_ = 0;
  std::thread loop_;
};

// Local IPv4 address that collaborators can reach, or "127.0.0.1".
std::string probe_lan_address();
bool acceptable_lan_address(const std::string& dotted);

// Reads one request from a connected socket as the listener does (exposed for tests). Besides the
// timeout of each read, the whole request must arrive before a deadline: twice the read timeout
// for the head, then one read timeout plus one second per 256 KiB declared for the body, so that a
// client trickling a byte now and then cannot keep its place for ever.
std::optional<Request> read_request(platform::Socket& socket, std::size_t body_limit = kBodyLimit,
                                    int io_timeout_ms = 5000);

}  // namespace domelia::net
