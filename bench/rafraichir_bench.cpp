// A phone's refresh through the real Wi-Fi server over loopback, a household of `n` records per
// module (5 n in all): the bytes on the wire (head included) and the time of
//  - the first whole load, plain and gzip-compressed (the compressed data built once, then shared);
//  - a refresh after one change: one record written by another phone, or one record the principal
//    hands over as a difference, the phone sending back the tag it holds;
// each against one bare SQLite commit (synchronous=FULL) on the same disk, alternated round by round
// so that a busy machine slows both alike.
// Usage: rafraichir_bench [rounds=15] [records per module=10000]
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/bare_commit.h"
#include "bench/bridge_with_store.h"
#include "core/catalogue/catalogue.h"
#include "host/net/gzip.h"
#include "host/test_support/http_client.h"
#include "host/wifi/server.h"

using namespace domelia;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A record with every field of the module filled the way a household fills it, and the members the
// store adds to each.
json record_of(const catalogue::ModuleDefinition& module, std::int64_t i) {
  json r = json::object();
  for (const auto& f : module.champs) {
    if (f.type == "entier" || f.type == "montant") r[f.cle] = 1000 + i % 977;
    else if (!f.options.empty()) r[f.cle] = f.options[static_cast<std::size_t>(i) % f.options.size()];
    else if (f.type == "date") r[f.cle] = "24/11/2026";
    else if (f.type != "calcule") r[f.cle] = f.libelle + " n° " + std::to_string(i) + " du foyer Okemba";
  }
  r["id"] = module.table + "-" + std::to_string(i);
  r["version_enregistrement"] = 1;
  r["cree_le"] = "2026-11-24T08:00:00.000Z";
  r["modifie_le"] = "2026-11-24T08:00:00.000Z";
  r["op_uuid"] = "op-" + module.table + "-" + std::to_string(i);
  r["est_formation"] = false;
  r["est_exemple"] = false;
  return r;
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

testkit::RawAnswer get(std::uint16_t port, const std::string& target, const std::string& token, bool gzip) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nAuthorization: Bearer " + token + "\r\n";
  if (gzip) request += "Accept-Encoding: gzip, deflate, br\r\n";
  return testkit::http_exchange(port, request + "\r\n", 120000);
}

std::string login(std::uint16_t port, const std::string& identifiant) {
  auto answer = testkit::wifi_request(port, "POST", "/api/wifi/login",
                                      json{{"identifiant", identifiant}, {"pin_hash_hex", "00"}}.dump(), "");
  return json::parse(answer.body, nullptr, false).value("token", "");
}

struct Series {
  std::vector<double> ms;
  std::size_t bytes = 0;
  double median() const { return benchkit::median(ms); }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::int64_t per_module = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  const auto folder = benchkit::bench_folder("rafraichir");

  json tables = json::object();
  for (const auto& module : catalogue::modules()) {
    json rows = json::array();
    for (std::int64_t i = 0; i < per_module; ++i) rows.push_back(record_of(module, i));
    tables[module.table] = std::move(rows);
  }
  auto account = [](const std::string& id, const std::string& identifiant) {
    return json{{"id", id}, {"identifiant", identifiant}, {"nom_complet", identifiant}, {"role", "gestionnaire"},
                {"sel_hex", "00"}, {"pin_hash_hex", "00"}, {"actif", true}};
  };
  auto runtime = std::make_shared<wifi::WifiRuntime>(std::nullopt);
  net::ListenOptions loopback;
  loopback.address = "127.0.0.1";
  wifi::WifiServer server(runtime, assets::AssetStore::embedded(), loopback);
  auto started = server.start(0, json{{"structure", {{"nomOrganisme", "Foyer Okemba"}}},
                                      {"comptes", {account("c1", "awa"), account("c2", "kofi")}},
                                      {"tables", std::move(tables)},
                                      {"tombstones", json::array()}});
  if (!started.ok) {
    std::fprintf(stderr, "%s\n", started.error.c_str());
    return 1;
  }
  const std::uint16_t port = started.value.value("port", 0);
  const std::string phone = login(port, "awa"), writer = login(port, "kofi");
  if (phone.empty() || writer.empty()) {
    std::fprintf(stderr, "connexion de l'appareil refusée\n");
    return 1;
  }

  const auto& menus = catalogue::modules()[1];
  benchkit::BareCommit bare(folder, record_of(menus, 0).dump());
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
  Series anchors, plain, zipped_first, zipped, after_write, after_difference;
  std::size_t plain_decoded = 0;
  bool same = true;
  for (int round = 0; round < rounds; ++round) {
    anchors.ms.push_back(bare.once() * 1000);
    settle();
    // The first whole load: plain, then compressed. A change before each round makes the first
    // compressed load of the round build the shared part; the next one takes it.
    auto start = Clock::now();
    auto whole = get(port, "/api/wifi/snapshot?depuis=", phone, false);
    plain.ms.push_back(ms_since(start));
    plain.bytes = whole.raw.size();
    plain_decoded = whole.body.size();
    settle();
    start = Clock::now();
    auto first = get(port, "/api/wifi/snapshot?depuis=", phone, true);
    zipped_first.ms.push_back(ms_since(start));
    settle();
    start = Clock::now();
    auto again = get(port, "/api/wifi/snapshot?depuis=", phone, true);
    zipped.ms.push_back(ms_since(start));
    zipped.bytes = again.raw.size();
    std::string decoded;
    if (!net::gunzip(again.body, decoded) || decoded != whole.body || first.body != again.body) same = false;
    std::string tag = json::parse(whole.body, nullptr, false).value("etiquette", "");

    // Another phone writes one record; this phone refreshes.
    json record = record_of(menus, round);
    record["nom_plat"] = "Poulet DG, tour " + std::to_string(round);
    auto written = testkit::wifi_request(port, "POST", "/api/wifi/mutate",
                                         json{{"op_uuid", "op-banc-" + std::to_string(round)}, {"type", "upsert"},
                                              {"table", menus.table}, {"record", record},
                                              {"base_version", record["version_enregistrement"]}}.dump(),
                                         writer);
    if (written.status != 200) {
      std::fprintf(stderr, "écriture refusée : %d %s\n", written.status, written.body.c_str());
      return 1;
    }
    settle();
    start = Clock::now();
    auto refreshed = get(port, "/api/wifi/snapshot?depuis=" + tag, phone, true);
    after_write.ms.push_back(ms_since(start));
    after_write.bytes = refreshed.raw.size();
    json answer = json::parse(refreshed.body, nullptr, false);
    if (!answer.value("difference", false)) same = false;
    tag = answer.value("etiquette", "");

    // The principal hands over one record it changed.
    json changed = record_of(catalogue::modules()[0], round + 1);
    changed["version_enregistrement"] = 2 + round;
    server.update_difference(json{{"tables", {{catalogue::modules()[0].table, {changed}}}}});
    settle();
    start = Clock::now();
    refreshed = get(port, "/api/wifi/snapshot?depuis=" + tag, phone, true);
    after_difference.ms.push_back(ms_since(start));
    after_difference.bytes = refreshed.raw.size();
    if (!json::parse(refreshed.body, nullptr, false).value("difference", false)) same = false;
  }
  server.pull();
  if (!same) {
    std::fprintf(stderr, "réponse inattendue (compressée différente, ou pas de différence)\n");
    return 1;
  }
  const double anchor = anchors.median();
  auto line = [&](const char* what, const Series& s) {
    std::printf("%-44s %10zu bytes, median %9.3f ms (%.2f bare commits)\n", what, s.bytes, s.median(),
                anchor > 0 ? s.median() / anchor : 0.0);
  };
  std::printf("records per module %lld (%lld in all), %d rounds; bytes on the wire, head included\n",
              static_cast<long long>(per_module), static_cast<long long>(per_module * 5), rounds);
  line("first whole load, plain:", plain);
  std::printf("%-44s %10s        median %9.3f ms (%.2f bare commits)\n", "first whole load, gzip, part compressed:", "",
              zipped_first.median(), anchor > 0 ? zipped_first.median() / anchor : 0.0);
  line("first whole load, gzip, part shared:", zipped);
  line("refresh after one phone write:", after_write);
  line("refresh after one principal difference:", after_difference);
  std::printf("bare SQLite commit:                          median %9.3f ms\n", anchor);
  std::printf("whole answer decoded %zu bytes; gzip / plain on the wire: 1/%.1f\n", plain_decoded,
              zipped.bytes ? static_cast<double>(plain.bytes) / static_cast<double>(zipped.bytes) : 0.0);
  return 0;
}
