// Loopback bridge throughput: a small JSON command answered over a connection kept from call to call,
// as the window's browser engine calls it, and over a fresh connection each time for comparison; one
// caller, and six at once (a browser opens at most six connections to one server).
#include <benchmark/benchmark.h>

#include "host/assets/asset_store.h"
#include "host/bridge/local_server.h"
#include "host/test_support/http_client.h"

using namespace domelia;

namespace {

struct Bridge {
  bridge::CommandRegistry commands;
  std::unique_ptr<bridge::LocalServer> server;
  std::string request;
  Bridge() {
    commands.add("hote", "etat", [](const nlohmann::json&) {
      return bridge::CommandResult::success({{"actif", false}, {"port", 47820}, {"revision", 1}});
    });
    auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, std::string(64, 'c'), 0);
    server = std::move(started.value);
    request = testkit::post_json("/api/hote/etat", "{}", server->port(), server->token());
  }
};

Bridge& shared_bridge() {
  static Bridge b;
  return b;
}

void BM_LoopbackSmallJson(benchmark::State& state) {
  Bridge& b = shared_bridge();
  for (auto _ : state) {
    auto answer = testkit::http_exchange(b.server->port(), b.request);
    if (answer.status != 200) state.SkipWithError("answer is not 200");
    benchmark::DoNotOptimize(answer.body);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LoopbackSmallJsonKeptConnection(benchmark::State& state) {
  Bridge& b = shared_bridge();
  testkit::KeptConnection connection(b.server->port());
  for (auto _ : state) {
    auto answer = connection.exchange(b.request);
    if (answer.status != 200) state.SkipWithError("answer is not 200");
    benchmark::DoNotOptimize(answer.body);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["connexions"] = connection.opened();
}

}  // namespace

BENCHMARK(BM_LoopbackSmallJsonKeptConnection)->Threads(1)->Threads(6)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoopbackSmallJson)->Threads(1)->Threads(6)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
