// One Wi-Fi sharing cycle of a household of `n` records per module (5 n in all): the devices' few
// writes pulled from the host and applied with their journal entries, the accounts and invitations
// looked at, the whole snapshot built from the store and handed to the host's runtime. Compared with
// one bare SQLite commit (synchronous=FULL) on the same disk, alternated round by round so that a busy
// machine slows both alike. Also a cycle where nothing changed (pull only, no snapshot), and a
// phone's refresh through the real Wi-Fi server: the whole answer against the "unchanged" one a
// phone gets when it sends back the tag it holds.
// Usage: partage_bench [rounds=7] [records per module=10000]
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <thread>

#include "bench/bare_commit.h"
#include "bench/bridge_with_store.h"
#include "core/catalogue/catalogue.h"
#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/fiches/lot.h"
#include "core/wifi/controleur.h"
#include "host/test_support/http_client.h"
#include "host/wifi/adaptateur_serveur.h"

using namespace domelia;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A record with every field of the module filled the way a household fills it.
json record_of(const catalogue::ModuleDefinition& module, std::int64_t i) {
  json r = json::object();
  for (const auto& f : module.champs) {
    if (f.type == "entier" || f.type == "montant") r[f.cle] = 1000 + i % 977;
    else if (!f.options.empty()) r[f.cle] = f.options[static_cast<std::size_t>(i) % f.options.size()];
    else if (f.type == "date") r[f.cle] = "24/11/2026";
    else if (f.type != "calcule") r[f.cle] = f.libelle + " n° " + std::to_string(i) + " du foyer Okemba";
  }
  return r;
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::int64_t per_module = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  const auto folder = benchkit::bench_folder("partage");
  auto store = store::Store::open(folder / "tavrim_com_tavrim_domelia.sqlite3");
  auto gate = commandes::core_gate(*store);
  auto owner = gate->run("creer_proprietaire", {{"identifiant", benchkit::kOwner}, {"pin", benchkit::kPin}, {"structure", json::object()}}, "");
  if (!owner.ok) {
    std::fprintf(stderr, "%s\n", owner.error.c_str());
    return 1;
  }
  store->write([](store::Database& db) {
    comptes::write_account(db, {{"id", "id-awa"}, {"identifiant", "awa"}, {"nom_complet", "Awa"}, {"role", "operateur"},
                                {"sel_hex", "00"}, {"pin_hash_hex", "00"}, {"actif", true}});
  });
  for (const auto& module : catalogue::modules()) {
    std::vector<fiches::RecordToSave> records;
    for (std::int64_t i = 0; i < per_module; ++i) records.push_back({module.table, record_of(module, i), false});
    fiches::save_records(*store, records, benchkit::kOwner, fiches::BatchMode::all_or_nothing);
  }

  auto runtime = std::make_shared<wifi::WifiRuntime>(std::nullopt);
  net::ListenOptions loopback;
  loopback.address = "127.0.0.1";
  wifi::WifiServer server(runtime, assets::AssetStore::embedded(), loopback);
  wifi::AdaptateurServeur hote(server);
  auto& partage = gate->partage();
  partage.brancher(hote, false);
  if (auto started = partage.basculer(benchkit::kOwner); !started.ok) {
    std::fprintf(stderr, "%s\n", started.error.c_str());
    return 1;
  }
  partage.cycle();

  const auto& menus = catalogue::modules()[1];
  benchkit::BareCommit bare(folder, record_of(menus, 0).dump());
  std::vector<double> commits, cycles, idle, cpu;
  for (int round = 0; round < rounds; ++round) {
    commits.push_back(bare.once() * 1000);
    {
      // Five device writes waiting on the host, as its mutate endpoint leaves them.
      auto hold = runtime->lock();
      for (int k = 0; k < 5; ++k) {
        const std::string id = "wifi-" + std::to_string(round) + "-" + std::to_string(k);
        json record = record_of(menus, k);
        record["id"] = id;
        record["op_uuid"] = "op-" + id;
        runtime->mutations.push_back(
            {{"op_uuid", "op-" + id}, {"type", "upsert"}, {"table", menus.table}, {"record", record}, {"utilisateur", "awa"}});
      }
    }
    auto start = Clock::now();
    const std::clock_t cpu_start = std::clock();
    partage.cycle();
    cycles.push_back(ms_since(start));
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
    start = Clock::now();
    partage.cycle();
    idle.push_back(ms_since(start));
  }
  const double commit = benchkit::median(commits), cycle = benchkit::median(cycles), quiet = benchkit::median(idle);
  std::printf("records per module %lld (%lld in all), %d rounds\n", static_cast<long long>(per_module),
              static_cast<long long>(per_module * 5), rounds);
  std::printf("cycle with 5 device writes + snapshot: median %.1f ms\n", cycle);
  std::printf("  of which processor time:              median %.1f ms\n", benchkit::median(cpu));
  std::printf("cycle with nothing new (pull only):    median %.3f ms\n", quiet);
  std::printf("bare SQLite commit:                    median %.3f ms\n", commit);
  std::printf("ratio cycle / bare commit: %.0f\n", commit > 0 ? cycle / commit : 0.0);

  // A phone's refresh every 4 seconds: the whole answer (its tag is stale) against "unchanged".
  const std::uint16_t port = partage.etat().value("port", 0);
  auto login = testkit::wifi_request(port, "POST", "/api/wifi/login", json{{"identifiant", "awa"}, {"pin_hash_hex", "00"}}.dump(), "");
  const std::string token = json::parse(login.body, nullptr, false).value("token", "");
  if (token.empty()) {
    std::fprintf(stderr, "connexion de l'appareil refusée : %d\n", login.status);
    return 1;
  }
  const std::string tag =
      json::parse(testkit::wifi_request(port, "GET", "/api/wifi/snapshot?depuis=", "", token, 60000).body, nullptr, false).value("etiquette", "");
  std::vector<double> anchors, whole, unchanged, smallest;
  std::size_t whole_bytes = 0, unchanged_bytes = 0;
  const int refreshes = std::max(2 * rounds, 15);
  for (int round = 0; round < refreshes; ++round) {
    anchors.push_back(bare.once() * 1000);
    // Phones refresh 4 seconds apart: the host is done with one answer (a whole one is freed by its
    // connection's thread after the last byte) before the next request comes.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    settle();
    // The floor of any answer on a connection of its own: the host's information, no session.
    auto start = Clock::now();
    testkit::wifi_request(port, "GET", "/api/wifi/info");
    smallest.push_back(ms_since(start));
    settle();
    start = Clock::now();
    auto same = testkit::wifi_request(port, "GET", "/api/wifi/snapshot?depuis=" + tag, "", token);
    unchanged.push_back(ms_since(start));
    settle();
    start = Clock::now();
    auto full = testkit::wifi_request(port, "GET", "/api/wifi/snapshot?depuis=ancienne", "", token, 60000);
    whole.push_back(ms_since(start));
    if (full.status != 200 || same.status != 200 || same.body.find("\"inchange\":true") == std::string::npos) {
      std::fprintf(stderr, "rafraîchissement inattendu : %d / %d\n", full.status, same.status);
      return 1;
    }
    whole_bytes = full.raw.size();
    unchanged_bytes = same.raw.size();
  }
  const double anchor = benchkit::median(anchors), w = benchkit::median(whole), u = benchkit::median(unchanged);
  std::printf("phone refresh, whole answer:     %zu bytes, median %.2f ms (%.1f bare commits)\n", whole_bytes, w,
              anchor > 0 ? w / anchor : 0.0);
  std::printf("phone refresh, unchanged answer: %zu bytes, median %.3f ms (%.2f bare commits)\n", unchanged_bytes, u,
              anchor > 0 ? u / anchor : 0.0);
  std::printf("host information (the floor):    median %.3f ms\n", benchkit::median(smallest));
  std::printf("bare SQLite commit:              median %.3f ms (%d rounds)\n", anchor, refreshes);
  std::printf("ratio whole / unchanged: bytes %.0f, time %.0f\n",
              unchanged_bytes ? static_cast<double>(whole_bytes) / static_cast<double>(unchanged_bytes) : 0.0,
              u > 0 ? w / u : 0.0);
  return 0;
}
