#pragma once
// A store in a bench folder behind the real loopback bridge, with its owner created and unlocked, so a
// call goes the whole way: HTTP, the core's gate and session check, the command, the transaction.
// Files go to $DOMELIA_BENCH_DIR, else ./bench-donnees (a real disk: a RAM folder would hide the fsync).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

  explicit BridgeWithStore(const std::string& name) {
    folder = bench_folder(name);
    store = store::Store::open(folder / "tavrim_com_tavrim_domelia.sqlite3");
    gate = commandes::core_gate(*store);
    commands.set_core(gate.get());
    auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, std::string(64, 'c'), 0);
    server = std::move(std::get<0>(started));
    auto opened = answer("creer_proprietaire",
                         {{"identifiant", kOwner}, {"pin", kPin}, {"structure", {{"nomOrganisme", "Banc"}}}});
    session = opened.value("resultat", nlohmann::json::object()).value("session", "");
  }
  nlohmann::json answer(const std::string& command, const nlohmann::json& args) {
    auto raw = testkit::http_exchange(server->port(), testkit::post_json("/api/local/" + command, args.dump(),
                                                                         server->port(), server->token(), "", session));
    auto parsed = nlohmann::json::parse(raw.body, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
  }
  bool call(const std::string& command, const nlohmann::json& args) {
    return answer(command, args).value("ok", false);
  }
};

}  // namespace domelia::benchkit
