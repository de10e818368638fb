// Wi-Fi host under a household's load: devices each log in and write once a second while the
// principal pulls and publishes every 2 seconds. Checks that every accepted write reaches the
// principal exactly once, and prints the answer times against one bare SQLite commit measured in the
// same run: a write is answered only once it is in the write queue's file (one commit shared by the
// devices writing at that moment). Loopback only.
//   wifi_load [devices=20] [seconds=60]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_commit.h"
#include "core/security/random.h"
#include "host/assets/asset_store.h"
#include "host/test_support/http_client.h"
#include "host/wifi/server.h"

using namespace domelia;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {
// Each account's pin_hash_hex and each device's login carry this same value, so every login
// presents exactly what its account holds.
const std::string kPin(64, 'a');

// Each device sends from its own loopback address, as phones on the home network do.
testkit::RawAnswer request(std::uint16_t port, int device, const std::string& method, const std::string& path,
                           const std::string& body, const std::string& token) {
  return testkit::wifi_request(port, method, path, body, token, 10000,
                               "127.0." + std::to_string(1 + device / 200) + "." + std::to_string(2 + device % 200));
}
}  // namespace

int main(int argc, char** argv) {
  // These arguments are not clamped: 0 or a non-number gives no devices, and then no writes and no
  // failures.
  const int devices = argc > 1 ? std::atoi(argv[1]) : 20;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;

  // The random suffix keeps runs started together from sharing a write queue file.
  const auto folder = std::filesystem::temp_directory_path() / ("wifi-load-" + security::random_hex(6));
  std::filesystem::create_directories(folder);
  auto runtime = std::make_shared<wifi::WifiRuntime>(std::nullopt);
  {
    // The write queue is opened under the runtime's lock, before the server is built and started,
    // so the first accepted write already has its file.
    auto hold = runtime->lock();
    runtime->open_write_queue(folder / wifi::kWriteQueueFileName);
  }
  wifi::WifiServer server(runtime, assets::AssetStore::embedded());
  Json comptes = Json::array();
  for (int d = 0; d < devices; ++d) {
    comptes.push_back({{"id", "c" + std::to_string(d)}, {"identifiant", "appareil" + std::to_string(d)},
                       {"role", "operateur"}, {"actif", true}, {"pin_hash_hex", kPin}});
  }
  Json published{{"comptes", comptes}, {"tables", {{"provisions_stocks", Json::array()}}}};
  auto started = server.start(0, published.dump());
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error.c_str());
    return 1;
  }
  const std::uint16_t port = started.value["port"];

  std::mutex mutex;
  std::vector<double> latencies_ms;
  std::set<std::string> accepted;
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};

  std::vector<std::thread> threads;
  for (int d = 0; d < devices; ++d) {
    // d is captured by value because the loop variable moves on; everything else is shared by
    // reference and guarded by the mutex or by atomics.
    threads.emplace_back([&, d] {
      Json login{{"identifiant", "appareil" + std::to_string(d)}, {"pin_hash_hex", kPin}};
      auto answer = request(port, d, "POST", "/api/wifi/login", login.dump(), "");
      const std::string token = Json::parse(answer.body, nullptr, false).value("token", "");
      if (token.empty()) {
        ++failures;
        return;
      }
      // Advancing a fixed deadline keeps a one-second cadence: a slow answer shortens the next
      // wait instead of pushing every later write back.
      auto next = Clock::now();
      for (int i = 0; i < seconds; ++i) {
        std::this_thread::sleep_until(next);
        next += std::chrono::seconds(1);
        // op is unique per device and second, while the record id cycles over five per device (i =
        // 7 writes r-d-2 again), so later writes update earlier rows and the exactly-once check
        // goes by op, not by id.
        const std::string op = "op-" + std::to_string(d) + "-" + std::to_string(i);
        Json body{{"op_uuid", op}, {"type", "upsert"}, {"table", "provisions_stocks"},
                  {"record", {{"id", "r-" + std::to_string(d) + "-" + std::to_string(i % 5)}, {"quantite", i}}}};
        auto t0 = Clock::now();
        auto a = request(port, d, "POST", "/api/wifi/mutate", body.dump(), token);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::lock_guard<std::mutex> hold(mutex);
        latencies_ms.push_back(ms);
        // The latency is recorded whether or not the write was accepted.
        if (a.status == 200) accepted.insert(op);
        else ++failures;
      }
    });
  }

  // The principal: pull, apply to its own copy, publish, every 2 seconds.
  std::map<std::string, int> pulled;
  Json principal_rows = Json::object();
  // Each pulled op_uuid is counted before its seq is confirmed. The snapshot published back to
  // devices is the principal's whole copy.
  auto cycle = [&] {
    Json result = server.pull();
    std::vector<std::uint64_t> stored;
    for (const auto& m : result["mutations"]) {
      ++pulled[m["op_uuid"].get<std::string>()];
      // Keyed by id, a later mutation replaces an earlier one, so the copy holds one row per id.
      principal_rows[m["record"]["id"].get<std::string>()] = m["record"];
      stored.push_back(m["seq"]);
    }
    server.confirm(stored);
    Json rows = Json::array();
    for (auto& [id, record] : principal_rows.items()) rows.push_back(record);
    server.update_snapshot(Json{{"comptes", comptes}, {"tables", {{"provisions_stocks", rows}}}}.dump());
  };
  std::thread principal([&] {
    // The wait comes first, so after done is set the loop may still sleep up to 2 s before it
    // exits.
    while (!done) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      cycle();
    }
  });
  for (auto& t : threads) t.join();
  done = true;
  principal.join();
  // Writes answered after the thread's last pull are only counted through this final cycle.
  cycle();  // takes what the last writes left
  server.stop();

  std::size_t missing = 0, doubled = 0;
  // Only accepted ops are checked: never pulled counts as missing, pulled more than once as
  // doubled.
  for (const auto& op : accepted) {
    if (!pulled.count(op)) ++missing;
    else if (pulled[op] > 1) ++doubled;
  }
  std::sort(latencies_ms.begin(), latencies_ms.end());
  auto percentile = [&](double p) {
    // The index is floor(p * n) capped at n - 1: with 1200 answers, p95 reads index 1140.
    return latencies_ms.empty() ? 0.0 : latencies_ms[std::min(latencies_ms.size() - 1, std::size_t(p * latencies_ms.size()))];
  };
  std::printf("devices %d, %d s: %zu writes accepted, %d refused or failed, %zu missing from the pulls, %zu pulled twice\n",
              devices, seconds, accepted.size(), failures.load(), missing, doubled);
  std::printf("answer time: median %.2f ms, p95 %.2f ms, max %.2f ms\n", percentile(0.5), percentile(0.95),
              latencies_ms.empty() ? 0.0 : latencies_ms.back());
  std::vector<double> bare;
  {
    // The bare commits run after the server has stopped, in the same folder, and seconds are
    // turned into milliseconds.
    benchkit::BareCommit commit(folder, std::string(200, 'x'));
    for (int i = 0; i < 50; ++i) bare.push_back(commit.once() * 1000);
  }
  std::printf("bare commit (same disk, same run): median %.2f ms; answer median / bare commit: %.2f\n",
              benchkit::median(bare), percentile(0.5) / std::max(benchkit::median(bare), 1e-9));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  // The run succeeds only when nothing is missing, doubled or failed.
  return missing == 0 && doubled == 0 && failures == 0 ? 0 : 1;
}
