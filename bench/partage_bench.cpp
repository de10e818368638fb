// Wi-Fi sharing of a household of `n` records per module (5 n in all), each figure against one bare
// SQLite commit (synchronous=FULL) on the same disk, alternated round by round so that a busy machine
// slows both alike:
// - one cycle with 5 device writes: pulled from the host, applied with their journal entries in one
//   transaction, and what they changed handed back to the host's runtime;
// - one publish after one change of the principal (a cycle with nothing to pull), at n and at n / 10
//   records per module: what changed is handed over, so both should cost alike;
// - a cycle where nothing changed (pull only, nothing handed over);
// - a phone's refresh through the real Wi-Fi server: the whole answer against the "unchanged" one a
//   phone gets when it sends back the tag it holds.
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
#include "core/fiches/fiches.h"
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

// A household sharing on the Wi-Fi: its store filled, its host started on loopback, one operator.
struct Foyer {
  std::unique_ptr<store::Store> store;
  std::unique_ptr<commandes::Gate> gate;
  std::shared_ptr<wifi::WifiRuntime> runtime;
  std::unique_ptr<wifi::WifiServer> server;
  std::unique_ptr<wifi::AdaptateurServeur> hote;

  ~Foyer() {
    gate.reset();  // its controller lets go of the host first
    hote.reset();
    server.reset();
  }
  wifi::Controleur& partage() { return gate->partage(); }
};

std::unique_ptr<Foyer> foyer(const std::filesystem::path& folder, std::int64_t per_module) {
  auto f = std::make_unique<Foyer>();
  f->store = store::Store::open(folder / "tavrim_com_tavrim_domelia.sqlite3");
  f->gate = commandes::core_gate(*f->store);
  auto owner = f->gate->run("creer_proprietaire", {{"identifiant", benchkit::kOwner}, {"pin", benchkit::kPin}, {"structure", json::object()}}, "");
  if (!owner.ok) {
    std::fprintf(stderr, "%s\n", owner.error.c_str());
    return nullptr;
  }
  f->store->write([](store::Database& db) {
    comptes::write_account(db, {{"id", "id-awa"}, {"identifiant", "awa"}, {"nom_complet", "Awa"}, {"role", "operateur"},
                                {"sel_hex", "00"}, {"pin_hash_hex", "00"}, {"actif", true}});
  });
  for (const auto& module : catalogue::modules()) {
    std::vector<fiches::RecordToSave> records;
    for (std::int64_t i = 0; i < per_module; ++i) records.push_back({module.table, record_of(module, i), false});
    fiches::save_records(*f->store, records, benchkit::kOwner, fiches::BatchMode::all_or_nothing);
  }
  f->runtime = std::make_shared<wifi::WifiRuntime>(std::nullopt);
  net::ListenOptions loopback;
  loopback.address = "127.0.0.1";
  f->server = std::make_unique<wifi::WifiServer>(f->runtime, assets::AssetStore::embedded(), loopback);
  f->hote = std::make_unique<wifi::AdaptateurServeur>(*f->server);
  f->partage().brancher(*f->hote, false);
  if (auto started = f->partage().basculer(benchkit::kOwner); !started.ok) {
    std::fprintf(stderr, "%s\n", started.error.c_str());
    return nullptr;
  }
  f->partage().cycle();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::int64_t per_module = argc > 2 ? std::max(10, std::atoi(argv[2])) : 10000;
  const auto folder = benchkit::bench_folder("partage");
  std::filesystem::create_directories(folder / "grand");
  std::filesystem::create_directories(folder / "petit");
  auto grand = foyer(folder / "grand", per_module);
  auto petit = foyer(folder / "petit", per_module / 10);
  if (!grand || !petit) return 1;
  auto& runtime = grand->runtime;
  auto& partage = grand->partage();

  const auto& menus = catalogue::modules()[1];
  benchkit::BareCommit bare(folder, record_of(menus, 0).dump());
  std::vector<double> commits, cycles, idle, cpu, publish_big, publish_small, core_big, core_small, host_big, host_small;
  // One change of the principal (a menu edited), then the publish that hands it over. Beside it, the
  // core's share alone: the same difference read again through the gate, the host left out; and the
  // host's alone: that difference applied to its copy again.
  const auto publish_after_one_change = [&](Foyer& f, int round, std::vector<double>& core_share,
                                            std::vector<double>& host_share) {
    const auto before = f.store->change_position();
    json record = record_of(menus, round);
    record["id"] = "pc-" + std::to_string(round);
    fiches::save_record(*f.store, menus.table, record, benchkit::kOwner);
    auto start = Clock::now();
    f.partage().cycle();
    const double whole = ms_since(start);
    start = Clock::now();
    auto read = f.gate->run_system(wifi::kInstantanePartage, {{"depuis", before}});
    core_share.push_back(ms_since(start));
    if (!read.ok || !read.value.contains("difference")) {
      std::fprintf(stderr, "pas de différence : %s\n", read.value.dump().c_str());
      return whole;
    }
    start = Clock::now();
    f.hote->publier_difference(std::move(read.value["difference"]));
    host_share.push_back(ms_since(start));
    return whole;
  };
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
    commits.push_back(bare.once() * 1000);
    publish_big.push_back(publish_after_one_change(*grand, round, core_big, host_big));
    publish_small.push_back(publish_after_one_change(*petit, round, core_small, host_small));
  }
  const double commit = benchkit::median(commits), cycle = benchkit::median(cycles), quiet = benchkit::median(idle);
  const double big = benchkit::median(publish_big), small = benchkit::median(publish_small);
  std::printf("records per module %lld (%lld in all), %d rounds\n", static_cast<long long>(per_module),
              static_cast<long long>(per_module * 5), rounds);
  std::printf("cycle with 5 device writes:            median %.3f ms\n", cycle);
  std::printf("  of which processor time:              median %.3f ms\n", benchkit::median(cpu));
  std::printf("cycle with nothing new (pull only):    median %.3f ms\n", quiet);
  std::printf("bare SQLite commit:                    median %.3f ms (%zu commits)\n", commit, commits.size());
  std::printf("ratio cycle / bare commit: %.2f\n", commit > 0 ? cycle / commit : 0.0);
  std::printf("publish after one change, %lld per module: median %.3f ms\n", static_cast<long long>(per_module), big);
  std::printf("publish after one change, %lld per module: median %.3f ms\n", static_cast<long long>(per_module / 10), small);
  std::printf("  of which the core's difference: %.3f ms at %lld per module, %.3f ms at %lld\n", benchkit::median(core_big),
              static_cast<long long>(per_module), benchkit::median(core_small), static_cast<long long>(per_module / 10));
  std::printf("  of which the host's apply:      %.3f ms at %lld per module, %.3f ms at %lld\n", benchkit::median(host_big),
              static_cast<long long>(per_module), benchkit::median(host_small), static_cast<long long>(per_module / 10));
  std::printf("ratio publish %lld / %lld per module: %.2f\n", static_cast<long long>(per_module),
              static_cast<long long>(per_module / 10), small > 0 ? big / small : 0.0);
  petit.reset();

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
