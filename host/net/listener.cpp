#include "host/net/listener.h"

#include <chrono>
#include <system_error>

namespace domelia::net {

using namespace std::chrono_literals;

std::variant<std::unique_ptr<Listener>, std::string> Listener::open(const ListenOptions& o) {
  std::optional<platform::Socket> socket;
  std::string error;
  if (o.tries > 0) {
    unsigned first = o.requested_port == 0 ? o.default_port : o.requested_port;
    unsigned end = first + static_cast<unsigned>(o.tries);
    if (end > 65535) end = 65535;
    for (unsigned p = first; p < end && !socket; ++p) {
      socket = platform::Socket::listen_tcp(o.address, static_cast<std::uint16_t>(p), error);
    }
    if (!socket && o.system_fallback) socket = platform::Socket::listen_tcp(o.address, 0, error);
  } else {
    socket = platform::Socket::listen_tcp(o.address, o.requested_port, error);
  }
  if (!socket) return o.bind_error_prefix + error;

  auto port = socket->local_port(error);
  if (!port) return "Adresse locale indisponible : " + error;
  if (!socket->set_nonblocking(error)) return "Configuration socket impossible : " + error;

  std::unique_ptr<Listener> l(new Listener());
  l->socket_ = std::move(*socket);
  l->port_ = *port;
  l->state_->max_connections = o.max_connections;
  l->state_->io_timeout_ms = o.io_timeout_ms;
  l->state_->body_limit = o.body_limit;
  return l;
}

Listener::~Listener() {
  request_stop();
  wait_stopped();
}

void Listener::start(Router router) {
  if (loop_.joinable() || !socket_.valid()) return;
  state_->router = std::move(router);
  state_->running = true;
  loop_ = std::thread(accept_loop, state_, std::move(socket_));
}

void Listener::request_stop() { state_->running = false; }

void Listener::wait_stopped() {
  if (loop_.joinable()) loop_.join();
}

void Listener::accept_loop(std::shared_ptr<State> state, platform::Socket socket) {
  while (state->running.load()) {
    platform::Socket client;
    switch (socket.accept(client)) {
      case platform::Socket::AcceptStatus::none_pending:
        // The 30 ms pause, cut short as soon as a connection arrives: the window's every command
        // goes through here and must not wait for the end of a pause.
        socket.wait_readable(30ms);
        continue;
      case platform::Socket::AcceptStatus::failed:
        std::this_thread::sleep_for(60ms);
        continue;
      case platform::Socket::AcceptStatus::accepted:
        break;
    }
    // A household never needs more; beyond the bound a connection is dropped at once.
    if (state->active.fetch_add(1) >= state->max_connections) {
      state->active.fetch_sub(1);
      continue;  // `client` closes here
    }
    try {
      std::thread(handle_connection, state, std::move(client)).detach();
    } catch (const std::system_error&) {
      state->active.fetch_sub(1);  // no thread: the connection is closed, the loop goes on
    }
  }
  socket.close();
}

std::optional<Request> read_request(platform::Socket& socket, std::size_t body_limit, int io_timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto timeout = std::chrono::milliseconds(io_timeout_ms);
  auto deadline = Clock::now() + 2 * timeout;
  std::string buffer;
  char chunk[kReadChunk];
  std::size_t end = std::string::npos;
  while (end == std::string::npos && buffer.size() <= kHeaderLimit) {
    if (Clock::now() > deadline) return std::nullopt;
    long n = socket.receive(chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    std::size_t from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
    end = buffer.find("\r\n\r\n", from);
  }
  if (end == std::string::npos) return std::nullopt;

  auto request = parse_head(std::string_view(buffer).substr(0, end), body_limit);
  if (!request) return std::nullopt;

  deadline = Clock::now() + timeout + std::chrono::seconds(request->content_length / (256 * 1024));
  std::string body = buffer.substr(end + 4);
  while (body.size() < request->content_length) {
    if (Clock::now() > deadline) break;  // processed with what arrived, as a short body is
    long n = socket.receive(chunk, sizeof chunk);
    if (n <= 0) break;  // a short body is processed with what arrived
    body.append(chunk, static_cast<std::size_t>(n));
  }
  if (body.size() > request->content_length) body.resize(request->content_length);
  request->body = std::move(body);
  return request;
}

void Listener::handle_connection(std::shared_ptr<State> state, platform::Socket socket) {
  struct Release {
    State& s;
    ~Release() { s.active.fetch_sub(1); }
  } release{*state};
  // Nothing thrown here may reach the thread's edge: that would end the whole program.
  try {
    serve_one(*state, socket);
  } catch (...) {
  }
  socket.close();
}

void Listener::serve_one(State& state, platform::Socket& socket) {
  auto timeout = std::chrono::milliseconds(state.io_timeout_ms);
  socket.set_blocking_with_timeouts(timeout, timeout);
  auto request = read_request(socket, state.body_limit, state.io_timeout_ms);
  if (!request) return;
  request->peer_address = socket.peer_address();
  Response response;
  try {
    response = state.router(*request);
  } catch (...) {
    response = json_response(500, {{"ok", false}, {"erreur", "Erreur interne du serveur."}});
  }
  socket.send_all(serialize(response));
  socket.close();
}

bool acceptable_lan_address(const std::string& a) {
  if (a.empty() || a == "0.0.0.0") return false;
  if (a.rfind("127.", 0) == 0) return false;
  if (a.rfind("169.254", 0) == 0) return false;
  return a.find(':') == std::string::npos;
}

std::string probe_lan_address() {
  static const char* targets[] = {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                  "10.0.0.1",    "172.16.0.1",  "8.8.8.8"};
  for (const char* t : targets) {
    auto address = platform::outgoing_ipv4_for(t, 80);
    if (address && acceptable_lan_address(*address)) return *address;
  }
  return "127.0.0.1";
}

}  // namespace domelia::net
