// The "Aujourd'hui" command (core/jour through the gate, as the window calls it) on a household of `n`
// records per module (5 n in all), against one bare SQLite read of the same five tables in the same run:
// every real record's stored document stepped through and its text taken, on a connection of its own.
// The two alternate round by round so that a busy machine slows both alike.
// Usage: jour_bench [rounds=9] [records per module=10000]
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bare_commit.h"
#include "bench/bridge_with_store.h"
#include "core/catalogue/catalogue.h"
#include "core/commandes/gate.h"
#include "core/fiches/lot.h"
#include "core/jour/aujourdhui.h"
#include "core/store/module_rows.h"

using namespace domelia;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// A household's records: every field filled, dates spread over two months around today so that every
// group has lines to sort.
json record_of(const catalogue::ModuleDefinition& module, std::int64_t i) {
  json r = json::object();
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/2026", static_cast<int>(1 + i % 28), static_cast<int>(11 + i % 2));
  for (const auto& f : module.champs) {
    if (f.type == "entier" || f.type == "montant") r[f.cle] = i % 7;
    else if (!f.options.empty()) r[f.cle] = f.options[static_cast<std::size_t>(i) % f.options.size()];
    else if (f.type == "date") r[f.cle] = date;
    else if (f.type != "calcule") r[f.cle] = f.libelle + " n° " + std::to_string(i) + " du foyer Okemba";
  }
  return r;
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The floor: the same tables read bare, each document's text taken and nothing made of it.
double bare_read(sqlite3* db) {
  const auto start = Clock::now();
  std::size_t bytes = 0;
  for (const auto& table : catalogue::module_tables()) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT donnees FROM \"" + table + "\" WHERE est_formation = 0";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
      bytes += sqlite3_column_text(st, 0) != nullptr;
    }
    sqlite3_finalize(st);
  }
  if (bytes == 0) std::fprintf(stderr, "nothing read\n");
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::int64_t per_module = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  const auto folder = benchkit::bench_folder("jour");
  const auto file = folder / "tavrim_com_tavrim_domelia.sqlite3";
  // A fixed day, so that every run (whatever the date) answers the same groups: Monday 14/12/2026, 10:00 in
  // Kinshasa, with the household's dates over November and December 2026.
  auto store = store::Store::open(file, [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1797238800000)); });
  auto gate = commandes::core_gate(*store);
  auto owner = gate->run("creer_proprietaire",
                         {{"identifiant", benchkit::kOwner}, {"pin", benchkit::kPin}, {"structure", {{"paysCode", "CD"}}}}, "");
  if (!owner.ok) {
    std::fprintf(stderr, "%s\n", owner.error.c_str());
    return 1;
  }
  const std::string session = owner.value.at("session");
  for (const auto& module : catalogue::modules()) {
    std::vector<fiches::RecordToSave> records;
    for (std::int64_t i = 0; i < per_module; ++i) records.push_back({module.table, record_of(module, i), false});
    fiches::save_records(*store, records, benchkit::kOwner, fiches::BatchMode::all_or_nothing);
  }
  sqlite3* bare = nullptr;
  sqlite3_open_v2(file.string().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);

  // The command's own reading alone (the members the rule names), to tell reading from the rule's work.
  const auto members_read = [&] {
    const auto start = Clock::now();
    store->read([&](store::Database& db) {
      for (const auto& module : catalogue::modules()) {
        const auto champs = jour::regle().at("champs").at(module.table).get<std::vector<std::string>>();
        store::select_members(db, module, champs, store::Selection::reelles);
      }
      return 0;
    });
    return ms_since(start);
  };
  std::vector<double> reads, days, members;
  std::size_t lines = 0, answer_bytes = 0;
  for (int round = 0; round < rounds + 1; ++round) {
    const double r = bare_read(bare);
    const auto start = Clock::now();
    auto answer = gate->run("aujourdhui", json::object(), session);
    const double d = ms_since(start);
    if (!answer.ok) {
      std::fprintf(stderr, "%s\n", answer.error.c_str());
      return 1;
    }
    if (round == 0) continue;  // warms both caches
    reads.push_back(r);
    members.push_back(members_read());
    days.push_back(d);
    lines = 0;
    for (const auto& g : answer.value.at("groupes")) lines += g.at("lignes").size();
    answer_bytes = answer.value.dump().size();
  }
  sqlite3_close(bare);
  const double read = benchkit::median(reads), day = benchkit::median(days);
  std::printf("records per module %lld (%lld in all), %d rounds\n", static_cast<long long>(per_module),
              static_cast<long long>(per_module * 5), rounds);
  std::printf("aujourdhui command:  median %.1f ms (%zu lines, %zu bytes answered)\n", day, lines, answer_bytes);
  std::printf("  of which reading:  median %.1f ms (the members the rule names, as JSON values)\n", benchkit::median(members));
  std::printf("bare SQLite read:    median %.1f ms\n", read);
  std::printf("ratio aujourdhui / bare read: %.2f\n", read > 0 ? day / read : 0.0);
  return 0;
}
