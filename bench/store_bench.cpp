// Record writes against the floor they stand on: one save or delete through the bridge (HTTP loopback,
// command, transaction with journal entry and tombstones, fsync) compared with one bare SQLite commit
// under synchronous=FULL on the same disk. Also Verify over a long journal and counts over a big household.
// Files go to $DOMELIA_BENCH_DIR, else ./bench-donnees (a real disk: a RAM folder would hide the fsync).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/records.h"
#include "bench/bridge_with_store.h"

using namespace domelia;
using benchkit::BridgeWithStore;
using benchkit::bench_folder;
using nlohmann::json;

namespace {

const json kRecord = {{"code_article", "ART-2026-4821"},  {"designation", "Riz parfumé long grain 25 kg"},
                      {"categorie", "Céréales & Féculents"}, {"unite", "Sac"},
                      {"quantite_stock", 2},                {"seuil_alerte", 1},
                      {"prix_unitaire", 17500},             {"valeur_stock", 35000},
                      {"date_achat", "24/11/2026"},         {"date_peremption", "30/11/2027"},
                      {"lieu_achat", "Marché Total"},       {"statut", "Disponible"},
                      {"observations", "Conservé au sec dans le cellier sur support surélevé."}};

void BM_BareSqliteFullCommit(benchmark::State& state) {
  auto file = bench_folder("nu") / "nu.sqlite3";
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t (id TEXT PRIMARY KEY, donnees TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES (?, ?)", -1, &insert, nullptr);
  const std::string body = kRecord.dump();
  std::int64_t i = 0;
  for (auto _ : state) {
    const std::string id = std::to_string(i++);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, body.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void BM_SaveThroughBridge(benchmark::State& state) {
  BridgeWithStore b("enregistrer");
  const json args = {{"table", "provisions_stocks"}, {"enregistrement", kRecord}};
  for (auto _ : state) {
    if (!b.call("enregistrer", args)) state.SkipWithError("save refused");
  }
}

void BM_SaveRecordInCore(benchmark::State& state) {
  BridgeWithStore b("enregistrer_coeur");
  for (auto _ : state) benchmark::DoNotOptimize(store::save_record(*b.store, "provisions_stocks", kRecord, "awa"));
}

// Deletes one existing record per iteration; after 2000 iterations the tombstone list is full and
// every delete rewrites a 2000-entry list, the steady state of a long-lived installation.
void BM_DeleteThroughBridge(benchmark::State& state) {
  BridgeWithStore b("supprimer");
  for (auto _ : state) {
    state.PauseTiming();
    auto saved = store::save_record(*b.store, "provisions_stocks", kRecord, "awa");
    state.ResumeTiming();
    if (!b.call("supprimer", {{"table", "provisions_stocks"}, {"ids", {saved["id"]}}}))
      state.SkipWithError("delete refused");
  }
}

void BM_VerifyJournal(benchmark::State& state) {
  BridgeWithStore b("journal");
  const auto entries = state.range(0);
  b.store->write([&](store::Database& db) {
    auto now = std::chrono::system_clock::now();
    for (std::int64_t i = 0; i < entries; ++i)
      journal::append(db, now, "awa", "MODIFICATION", "provisions_stocks:" + std::to_string(i), "version=2");
  });
  for (auto _ : state) {
    auto v = journal::verify(*b.store);
    if (!v.intacte || v.total != static_cast<std::size_t>(entries)) state.SkipWithError("chain not intact");
  }
}

void BM_CountRecords(benchmark::State& state) {
  BridgeWithStore b("compter");
  const auto per_module = state.range(0);
  b.store->write([&](store::Database& db) {
    for (const auto& module : catalogue::modules()) {
      for (std::int64_t i = 0; i < per_module; ++i) {
        json record = kRecord;
        record["id"] = store::new_uuid();
        record["est_formation"] = i % 10 == 0;
        store::put_row(db, module, record);
      }
    }
  });
  for (auto _ : state) benchmark::DoNotOptimize(store::count_records(*b.store, false));
}

}  // namespace

BENCHMARK(BM_BareSqliteFullCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveThroughBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveRecordInCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_DeleteThroughBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3000);
BENCHMARK(BM_VerifyJournal)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
