#pragma once
// Starting and stopping the Wi-Fi server, and the principal's operations on the runtime. The host
// commands call these; so can any other caller in the process (they depend on the runtime alone).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/assets/asset_store.h"
#include "host/net/listener.h"
#include "host/wifi/runtime.h"
#include "core/result/result.h"

namespace domelia::wifi {

class WifiServer {
 public:
  WifiServer(std::shared_ptr<WifiRuntime> runtime, const assets::AssetStore& assets,
             net::ListenOptions listen = net::ListenOptions());
  ~WifiServer();

  // Applies the snapshot text when it is a JSON object (ignored otherwise), loads the state file,
  // then opens the listener unless it already runs. The Wi-Fi status, or the listener's error text.
  Result<Json> start(std::uint16_t port, const std::string& snapshot_text);
  // The same with the snapshot as a value (the core's controller hands it over in the process).
  Result<Json> start(std::uint16_t port, Json snapshot);
  void stop();
  Json status() const;
  // {"ok": true, "revision"} or "Snapshot JSON invalide : …".
  Result<Json> update_snapshot(const std::string& snapshot_text);
  void update_snapshot(Json snapshot);
  // What changed since the last snapshot (see core/wifi/serveur.h, `publier_difference`).
  void update_difference(Json difference);
  Json pull();
  // The principal stored these pulled entries: they leave the queue file.
  void confirm(const std::vector<std::uint64_t>& seqs) { runtime_->confirm(seqs); }
  // Called under the runtime's lock after each accepted device write; must not block.
  void on_accepted_write(std::function<void()> callback);
  void revoke(const std::string& token);

  WifiRuntime& runtime() { return *runtime_; }

 private:
  std::shared_ptr<WifiRuntime> runtime_;
  const assets::AssetStore& assets_;
  net::ListenOptions listen_;
  std::mutex server_mutex_;  // start and stop, one at a time; never held with the runtime lock
  std::unique_ptr<net::Listener> listener_;
};

}  // namespace domelia::wifi
