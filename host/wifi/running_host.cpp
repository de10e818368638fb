/*
 * Test helpers for the Wi-Fi host. RunningHost posts JSON to the launched program's local bridge,
 * using its launch token and an owner session that the first local() call opens. LocalWifiHost
 * builds the runtime and server in-process over a data folder, and free_port asks the system for a
 * loopback port.
 */
#include "host/wifi/running_host.h"

#include "host/assets/asset_store.h"
#include "host/platform/sockets.h"
#include "host/wifi/write_queue.h"

namespace domelia::wifi::testing {

namespace fs = std::filesystem;

nlohmann::json RunningHost::post(const std::string& path, const nlohmann::json& args) const {
  auto answer = testkit::http_exchange(
      bridge_port_, testkit::post_json(path, args.dump(), bridge_port_, launch_token_, "", session_));
  // Parsing does not throw: an empty or non-JSON body becomes {"ok": false, ...}, so callers can
  // always read "ok".
  auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json{{"ok", false}, {"erreur", "pas de réponse"}} : parsed;
}

void RunningHost::open_owner_session() const {
  if (!session_.empty()) return;
  auto opened = post("/api/local/creer_proprietaire",
                     {{"identifiant", "proprietaire"}, {"pin", "246810"}, {"structure", nlohmann::json::object()}});
  // Started again on the same folder: the owner is there already.
  if (!opened.value("ok", false))
    opened = post("/api/local/deverrouiller", {{"identifiant", "proprietaire"}, {"pin", "246810"}});
  // If both attempts fail, session_ stays empty and the next local() call tries again.
  if (opened.value("ok", false)) session_ = opened["resultat"].value("session", "");
}

nlohmann::json RunningHost::local(const std::string& name, const nlohmann::json& args) const {
  open_owner_session();
  return post("/api/local/" + name, args);
}

LocalWifiHost::LocalWifiHost(const fs::path& app_data)
    : runtime(std::make_shared<WifiRuntime>(app_data)), server(runtime, assets::AssetStore::embedded()) {
  // The write queue file lives inside app_data, so the folder is created before the file is
  // opened. The file is opened while the runtime's lock is held.
  fs::create_directories(app_data);
  auto hold = runtime->lock();
  runtime->open_write_queue(app_data / kWriteQueueFileName);
}

nlohmann::json LocalWifiHost::start(std::uint16_t port, const std::string& snapshot) {
  auto started = server.start(port, snapshot);
  // On failure the result is an object holding only "erreur"; on success it is the server's
  // status.
  if (!started) return nlohmann::json{{"erreur", started.error}};
  return std::move(started.value);
}

bool LocalWifiHost::update(const std::string& snapshot) {
  return server.update_snapshot(snapshot).ok;
}

std::uint16_t free_port() {
  // Port 0 lets the system choose the port. The socket is released on return, so the port is only
  // known to be free at that moment.
  auto socket = platform::Socket::listen_tcp("127.0.0.1", 0);
  if (!socket) return 0;
  auto port = socket.value.local_port();
  // 0 means no port could be found.
  return port ? port.value : 0;
}

}  // namespace domelia::wifi::testing
