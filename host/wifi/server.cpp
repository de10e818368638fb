/*
 * WifiServer keeps at most one listener at a time, beside a runtime shared with the connection
 * threads. start may apply a snapshot first, then opens a listener, records its address and port
 * in the runtime, and only then sets the running flag and hands the request callbacks to the
 * listener. stop only clears the flag and asks the listener to stop; the next start waits for that
 * listener to end and releases it. server_mutex_ keeps start and stop from overlapping, and every
 * other method takes the runtime lock and forwards to the runtime.
 */
#include "host/wifi/server.h"

#include "core/json/bornes.h"

#include "host/wifi/protocol.h"

namespace domelia::wifi {

namespace {
// The parser's own description, without its internal prefix in brackets.
std::string parse_error_text(const std::string& what) {
  // Only text that starts with '[' and holds "] " is cut; for example "[id] unexpected end"
  // becomes "unexpected end", and any other text comes back unchanged.
  if (!what.empty() && what.front() == '[') {
    auto close = what.find("] ");
    if (close != std::string::npos) return what.substr(close + 2);
  }
  return what;
}
}  // namespace

WifiServer::WifiServer(std::shared_ptr<WifiRuntime> runtime, const assets::AssetStore& assets, net::ListenOptions listen)
    : runtime_(std::move(runtime)), assets_(assets), listen_(std::move(listen)) {}

WifiServer::~WifiServer() { stop(); }

Result<Json> WifiServer::start(std::uint16_t port, const std::string& snapshot_text) {
  // Text that does not parse is treated like a non-object by the other overload: the snapshot is
  // skipped and the listener still opens.
  return start(port, json_bounds::parse(snapshot_text));
}

Result<Json> WifiServer::start(std::uint16_t port, Json snapshot) {
  std::lock_guard<std::mutex> serial(server_mutex_);
  // The state file is loaded only together with a usable snapshot, and both happen under one
  // runtime lock.
  if (!snapshot.is_discarded() && snapshot.is_object()) {
    auto hold = runtime_->lock();
    runtime_->apply_snapshot(std::move(snapshot));
    runtime_->load_state_file();
  }
  // Once running, the current status comes back as it is and the requested port is ignored.
  if (runtime_->running.load()) {
    auto hold = runtime_->lock();
    return Result<Json>::success(runtime_->status());
  }
  // A stop a moment ago may leave the old loop sleeping: it ends before a new listener opens.
  if (listener_) {
    listener_->request_stop();
    listener_->wait_stopped();
    listener_.reset();
  }
  // Each start works on a copy, so the port asked for one start does not stay in listen_.
  net::ListenOptions options = listen_;
  options.requested_port = port;
  auto opened = net::Listener::open(options);
  // On failure running stays false and listener_ stays empty, so a later start can try again.
  if (!opened) return Result<Json>::from_failure(opened);
  listener_ = std::move(opened.value);
  const std::string address = net::probe_lan_address();
  {
    auto hold = runtime_->lock();
    runtime_->ip = address;
    // The listener's own port is stored, not the one requested.
    runtime_->port = listener_->port();
  }
  // The flag is set only after ip and port are stored, so a status shown as running already
  // carries them.
  runtime_->running = true;
  // The connection threads keep the runtime alive for as long as they run.
  std::shared_ptr<WifiRuntime> runtime = runtime_;
  // The runtime is held by a shared copy, while the asset store is captured by address.
  const assets::AssetStore* assets = &assets_;
  listener_->start([runtime, assets](const net::Request& request) { return route(*runtime, *assets, request); },
                   [runtime](const net::Request& request) { return check_head(*runtime, request); });
  auto hold = runtime_->lock();
  return Result<Json>::success(runtime_->status());
}

void WifiServer::stop() {
  std::lock_guard<std::mutex> serial(server_mutex_);
  // The listener is neither joined nor released here; the next start does both.
  runtime_->running = false;
  if (listener_) listener_->request_stop();
}

Json WifiServer::status() const {
  auto hold = runtime_->lock();
  return runtime_->status();
}

Result<Json> WifiServer::update_snapshot(const std::string& snapshot_text) {
  // Nesting depth is checked on the raw text before any parsing.
  if (!json_bounds::depth_within(snapshot_text)) {
    return Result<Json>::failure("Snapshot JSON invalide : imbrication trop profonde.");
  }
  Json snapshot;
  try {
    snapshot = Json::parse(snapshot_text);
  } catch (const Json::exception& e) {
    return Result<Json>::failure("Snapshot JSON invalide : " + parse_error_text(e.what()));
  }
  // Valid JSON that is not an object, such as an array, is refused, whereas update_snapshot(Json)
  // applies any value without checks.
  if (!snapshot.is_object()) return Result<Json>::failure("Snapshot JSON invalide : un objet JSON est attendu.");
  auto hold = runtime_->lock();
  runtime_->apply_snapshot(std::move(snapshot));
  // The revision is read under the same lock, so it is the one this snapshot produced.
  return Result<Json>::success(Json{{"ok", true}, {"revision", runtime_->revision}});
}

void WifiServer::update_snapshot(Json snapshot) {
  auto hold = runtime_->lock();
  runtime_->apply_snapshot(std::move(snapshot));
}

void WifiServer::update_difference(Json difference) {
  auto hold = runtime_->lock();
  runtime_->apply_difference(std::move(difference));
}

void WifiServer::on_accepted_write(std::function<void()> callback) {
  auto hold = runtime_->lock();
  runtime_->on_accepted_write = std::move(callback);
}

Json WifiServer::pull() {
  auto hold = runtime_->lock();
  return runtime_->pull();
}

void WifiServer::revoke(const std::string& token) {
  auto hold = runtime_->lock();
  runtime_->revoke(token);
}

}  // namespace domelia::wifi
