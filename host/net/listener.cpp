#include "host/net/listener.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace domelia::net {

using namespace std::chrono_literals;

namespace {
// The mark of a kept connection.
constexpr int kBusy = 0;     // reading or answering a request
constexpr int kIdle = 1;     // waiting for the next request
constexpr int kEvicted = 2;  // chosen to make room: closes at its next look
}  // namespace

Result<std::unique_ptr<Listener>> Listener::open(const ListenOptions& o) {
  using Opened = Result<std::unique_ptr<Listener>>;
  auto socket = Result<platform::Socket>::failure("");
  if (o.tries > 0) {
    unsigned first = o.requested_port == 0 ? o.default_port : o.requested_port;
    unsigned end = first + static_cast<unsigned>(o.tries);
    if (end > 65535) end = 65535;
    for (unsigned p = first; p < end && !socket; ++p) {
      socket = platform::Socket::listen_tcp(o.address, static_cast<std::uint16_t>(p));
    }
    if (!socket && o.system_fallback) socket = platform::Socket::listen_tcp(o.address, 0);
  } else {
    socket = platform::Socket::listen_tcp(o.address, o.requested_port);
  }
  if (!socket) return Opened::failure(o.bind_error_prefix + socket.error);

  auto port = socket.value.local_port();
  if (!port) return Opened::failure("Adresse locale indisponible : " + port.error);
  if (auto nonblocking = socket.value.set_nonblocking(); !nonblocking) {
    return Opened::failure("Configuration socket impossible : " + nonblocking.error);
  }

  std::unique_ptr<Listener> l(new Listener());
  l->socket_ = std::move(socket.value);
  l->port_ = port.value;
  l->state_->max_connections = o.max_connections;
  l->state_->max_per_address = o.max_per_address;
  l->state_->pace.io_timeout = std::chrono::milliseconds(o.io_timeout_ms);
  l->state_->pace.head_deadline = std::chrono::milliseconds(o.head_deadline_ms);
  l->state_->pace.min_body_rate = o.min_body_rate;
  l->state_->body_limit = o.body_limit;
  l->state_->cut_long_bodies = o.cut_long_bodies;
  l->state_->keep_alive_idle = o.keep_alive_idle;
  return Opened::success(std::move(l));
}

Listener::~Listener() {
  request_stop();
  wait_stopped();
}

void Listener::start(Router router, HeadCheck check) {
  if (loop_.joinable() || !socket_.valid()) return;
  state_->router = std::move(router);
  state_->check = std::move(check);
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
        // The pause is cut short as soon as a connection arrives: the window's every command goes
        // through here and must not wait for the end of a pause.
        socket.wait_readable(limits::kAcceptPause);
        continue;
      case platform::Socket::AcceptStatus::failed:
        std::this_thread::sleep_for(limits::kAcceptRetryPause);
        continue;
      case platform::Socket::AcceptStatus::accepted:
        break;
    }
    // A household never needs more, and no one address may take every place: beyond either bound
    // a connection is dropped at once.
    std::string address = client.peer_address();
    if (!admit(*state, address)) continue;  // `client` closes here
    try {
      std::thread(handle_connection, state, std::move(client), address).detach();
    } catch (...) {
      // No thread: the connection is closed, the loop goes on.
      release(*state, address, nullptr);
    }
  }
  socket.close();
}

bool Listener::admit(State& state, const std::string& address) {
  std::lock_guard<std::mutex> hold(state.mutex);
  if (state.active.load() >= state.max_connections) return false;
  auto it = state.per_address.find(address);
  if (it != state.per_address.end() && it->second >= state.max_per_address) {
    // A browser keeps a few connections open after use: the new one takes the place of an idle
    // one, which closes within one idle look. A connection busy with a request is never chosen.
    auto kept = state.kept.find(address);
    if (kept == state.kept.end()) return false;
    bool freed = false;
    for (auto& mark : kept->second) {
      int idle = kIdle;
      if (mark->compare_exchange_strong(idle, kEvicted)) {
        freed = true;
        break;
      }
    }
    if (!freed) return false;
  }
  state.active.fetch_add(1);
  ++state.per_address[address];
  return true;
}

void Listener::release(State& state, const std::string& address, const std::shared_ptr<std::atomic<int>>& mark) {
  std::lock_guard<std::mutex> hold(state.mutex);
  state.active.fetch_sub(1);
  if (mark) {
    auto kept = state.kept.find(address);
    if (kept != state.kept.end()) {
      auto& marks = kept->second;
      marks.erase(std::remove(marks.begin(), marks.end(), mark), marks.end());
      if (marks.empty()) state.kept.erase(kept);
    }
  }
  auto it = state.per_address.find(address);
  if (it != state.per_address.end() && --it->second == 0) state.per_address.erase(it);
}

namespace {
using Clock = std::chrono::steady_clock;

// One read that returns by the deadline and within the read timeout: -1 when either passed first.
long receive_before(platform::Socket& socket, char* chunk, std::size_t size, Clock::time_point deadline,
                    std::chrono::milliseconds timeout) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left <= 0ms || !socket.wait_readable(std::min(left, timeout))) return -1;
  return socket.receive(chunk, size);
}

// After an answer sent before the body was read: what the client still sends is dropped, within a
// bound, so that it reads the answer rather than a reset connection.
void drain(platform::Socket& socket) {
  socket.shutdown_send();
  char chunk[kReadChunk];
  const auto deadline = Clock::now() + limits::kDrainTime;
  std::size_t dropped = 0;
  while (dropped < limits::kDrainBytes) {
    long n = receive_before(socket, chunk, sizeof chunk, deadline, limits::kDrainTime);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

Response refusal(int status, const char* message) { return error_response(status, message); }
}  // namespace

std::optional<Request> read_head(platform::Socket& socket, const ReadPace& pace, std::size_t body_limit,
                                 std::string& rest) {
  const auto deadline = Clock::now() + std::min(pace.head_deadline, 2 * pace.io_timeout);
  std::string buffer = std::move(rest);
  rest.clear();
  char chunk[kReadChunk];
  std::size_t end = buffer.find("\r\n\r\n");
  while (end == std::string::npos && buffer.size() <= kHeaderLimit) {
    long n = receive_before(socket, chunk, sizeof chunk, deadline, pace.io_timeout);
    if (n <= 0) return std::nullopt;
    std::size_t from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
    end = buffer.find("\r\n\r\n", from);
  }
  if (end == std::string::npos) return std::nullopt;
  auto request = parse_head(std::string_view(buffer).substr(0, end), body_limit);
  if (request) rest = buffer.substr(end + 4);
  return request;
}

std::string read_body(platform::Socket& socket, Request& request, std::string body, const ReadPace& pace) {
  const std::size_t rate = std::max<std::size_t>(pace.min_body_rate, 1);
  const auto deadline = Clock::now() + limits::kBodyGrace +
                        std::chrono::milliseconds(request.content_length / rate * 1000 +
                                                  request.content_length % rate * 1000 / rate);
  std::string past;
  if (body.size() > request.content_length) {
    past = body.substr(request.content_length);
    body.resize(request.content_length);
  }
  body.reserve(request.content_length);
  char chunk[kReadChunk];
  while (body.size() < request.content_length) {
    long n = receive_before(socket, chunk, std::min(sizeof chunk, request.content_length - body.size()), deadline,
                            pace.io_timeout);
    if (n <= 0) break;  // a short body is processed with what arrived
    body.append(chunk, static_cast<std::size_t>(n));
  }
  request.body = std::move(body);
  return past;
}

std::optional<Request> read_request(platform::Socket& socket, std::size_t body_limit, int io_timeout_ms) {
  ReadPace pace;
  pace.io_timeout = std::chrono::milliseconds(io_timeout_ms);
  std::string rest;
  auto request = read_head(socket, pace, body_limit, rest);
  if (request) read_body(socket, *request, std::move(rest), pace);
  return request;
}

void Listener::handle_connection(std::shared_ptr<State> state, platform::Socket socket, std::string address) {
  // Nothing thrown here may reach the thread's edge (an allocation that fails included): that
  // would end the whole program.
  std::shared_ptr<std::atomic<int>> mark;
  try {
    if (state->keep_alive_idle > 0ms) {
      mark = std::make_shared<std::atomic<int>>(kBusy);
      std::lock_guard<std::mutex> hold(state->mutex);
      state->kept[address].push_back(mark);
    }
    socket.set_blocking_with_timeouts(state->pace.io_timeout, state->pace.io_timeout);
    std::string carried;
    while (serve_one(*state, socket, address, carried) &&
           (!carried.empty() || (mark && await_next(*state, socket, *mark)))) {
    }
  } catch (...) {
  }
  // The place is freed before the peer sees the end of the stream: a client that reconnects at
  // once must not find its old connection still counted.
  release(*state, address, mark);
  socket.close();
}

bool Listener::await_next(const State& state, const platform::Socket& socket, std::atomic<int>& mark) {
  // In short slices, so that a stopping server, or a new connection that needs this one's place,
  // does not wait for the idle time.
  mark.store(kIdle);
  const auto deadline = Clock::now() + state.keep_alive_idle;
  while (state.running.load() && mark.load() == kIdle) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    if (socket.wait_readable(std::min(left, limits::kIdleStopCheck))) {
      // Busy again unless chosen to make room in the meantime (its client then resends on a new
      // connection, as browsers do when a kept connection closes before answering).
      int idle = kIdle;
      return mark.compare_exchange_strong(idle, kBusy);
    }
  }
  return false;
}

bool Listener::serve_one(State& state, platform::Socket& socket, const std::string& address, std::string& carried) {
  auto request = read_head(socket, state.pace, state.body_limit, carried);
  if (!request) return false;
  request->peer_address = address;

  // The head decides first: a refused request never has its body read, and its connection ends.
  std::size_t cap = state.body_limit;
  if (state.check) {
    HeadVerdict verdict = state.check(*request);
    if (verdict.refusal) {
      socket.send_all(serialize(*verdict.refusal));
      drain(socket);
      return false;
    }
    cap = std::min(cap, verdict.body_cap);
  }
  const bool cut = request->content_length > cap;
  if (cut && !state.cut_long_bodies) {
    socket.send_all(serialize(refusal(413, "Requête trop volumineuse.")));
    drain(socket);
    return false;
  }
  if (cut) request->content_length = cap;
  carried = read_body(socket, *request, std::move(carried), state.pace);
  // The connection carries another request only after a whole one: a cut or short body leaves
  // the stream at an unknown place.
  const bool keep_open = state.keep_alive_idle > 0ms && !cut && request->body.size() == request->content_length &&
                         allows_keep_alive(*request) && state.running.load();

  // A body is parsed in its turn: a few at once, whatever the number of connections. The turn ends
  // with the routing, before the answer is sent.
  Response response;
  {
    struct Turn {
      State* s = nullptr;
      ~Turn() {
        if (!s) return;
        {
          std::lock_guard<std::mutex> hold(s->mutex);
          --s->parsing;
        }
        s->turn_freed.notify_one();
      }
    } turn;
    if (!request->body.empty()) {
      std::unique_lock<std::mutex> hold(state.mutex);
      if (!state.turn_freed.wait_for(hold, limits::kBodyTurnWait,
                                     [&] { return state.parsing < limits::kParallelBodies; })) {
        return false;
      }
      ++state.parsing;
      turn.s = &state;
    }
    try {
      response = state.router(*request);
    } catch (...) {
      response = error_response(500, "Erreur interne du serveur.");
    }
  }
  if (!socket.send_all(serialize_head(response, keep_open))) return false;
  if (!response.omit_body)
    for (const auto& part : response.body_parts)
      if (part && !socket.send_all(*part)) return false;
  if (cut) drain(socket);  // the rest of a cut body
  return keep_open;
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
