#pragma once
// A store in a bench folder behind the real loopback bridge, with its owner created and unlocked, so a
// call goes the whole way: HTTP, the core's gate and session check, the command, the transaction.
// Calls reuse their connections as the window's browser engine does: a caller takes an idle one, or
// opens one when all are busy. Files go to $DOMELIA_BENCH_DIR, else ./bench-donnees (a real disk: a RAM
// folder would hide the fsync).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commandes/gate.h"
#include "core/store/store.h"
#include "host/assets/asset_store.h"
#include "host/bridge/local_server.h"
#include "host/test_support/http_client.h"

namespace domelia::benchkit {

inline std::filesystem::path bench_folder(const std::string& name) {
  const char* root = std::getenv("DOMELIA_BENCH_DIR");
  auto folder = std::filesystem::path(root ? root : "bench-donnees") / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline const char* kOwner = "proprietaire";
inline const char* kPin = "123456";

struct BridgeWithStore {
  std::filesystem::path folder;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<commandes::Gate> gate;
  bridge::CommandRegistry commands;
  std::unique_ptr<bridge::LocalServer> server;
  std::string session;
  std::mutex idle_mutex;
  std::vector<std::unique_ptr<testkit::KeptConnection>> idle;

  explicit BridgeWithStore(const std::string& name) {
    folder = bench_folder(name);
    store = store::Store::open(folder / "tavrim_com_tavrim_domelia.sqlite3");
    gate = commandes::core_gate(*store);
    commands.set_core(gate.get());
    auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, std::string(64, 'c'), 0);
    server = std::move(started.value);
    auto opened = answer("creer_proprietaire",
                         {{"identifiant", kOwner}, {"pin", kPin}, {"structure", {{"nomOrganisme", "Banc"}}}});
    session = opened.value("resultat", nlohmann::json::object()).value("session", "");
  }
  ~BridgeWithStore() {
    idle.clear();  // the connections' threads end before the store they call goes
    server->stop();
  }
  nlohmann::json answer(const std::string& command, const nlohmann::json& args) {
    std::unique_ptr<testkit::KeptConnection> connection;
    {
      std::lock_guard<std::mutex> hold(idle_mutex);
      if (!idle.empty()) {
        connection = std::move(idle.back());
        idle.pop_back();
      }
    }
    if (!connection) connection = std::make_unique<testkit::KeptConnection>(server->port());
    auto raw = connection->exchange(
        testkit::post_json("/api/local/" + command, args.dump(), server->port(), server->token(), "", session));
    {
      std::lock_guard<std::mutex> hold(idle_mutex);
      idle.push_back(std::move(connection));
    }
    auto parsed = nlohmann::json::parse(raw.body, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
  }
  bool call(const std::string& command, const nlohmann::json& args) {
    return answer(command, args).value("ok", false);
  }
};

}  // namespace domelia::benchkit
