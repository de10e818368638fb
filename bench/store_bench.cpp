// Record writes against the floor they stand on: one save or delete through the bridge (HTTP loopback,
// command, transaction with journal entry and deletion markers, fsync) compared with one bare SQLite
// commit under synchronous=FULL on the same disk. The bare commits run interleaved with the writes
// they are compared to (one before each write, or a sample before and after a long one), so that a
// disk slowed down by other work slows both: the `ratio` column is median write / median bare commit
// (per record for batches and writers in flight). Also Verify over a long journal and counts over a
// big household. Files go to $DOMELIA_BENCH_DIR, else ./bench-donnees (a real disk: a RAM folder
// would hide the fsync).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench/bare_commit.h"
#include "bench/bridge_with_store.h"
#include "core/fiches/fiches.h"
#include "core/fiches/lot.h"
#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/records.h"
#include "core/store/tombstones.h"

using namespace domelia;
using benchkit::BareCommit;
using benchkit::BridgeWithStore;
using benchkit::median;
using benchkit::Seconds;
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

constexpr const char* kTable = "provisions_stocks";

// Times each write (manual time) with one bare commit just before it, and reports both medians.
template <class Write>
void paired(benchmark::State& state, BareCommit& bare, Write&& write) {
  std::vector<double> writes, commits;
  for (auto _ : state) {
    state.PauseTiming();
    commits.push_back(bare.once());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    write();
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    writes.push_back(took);
    state.SetIterationTime(took);
  }
  state.counters["ecriture_ms"] = median(writes) * 1e3;
  state.counters["commit_nu_ms"] = median(commits) * 1e3;
  state.counters["ratio"] = median(writes) / median(commits);
}

// For writes of many records: bare commits sampled before and after, cost per record against them.
void per_record(benchmark::State& state, double per_record_seconds, double bare_before, double bare_after) {
  const double bare = (bare_before + bare_after) / 2;
  state.counters["ecriture_ms"] = per_record_seconds * 1e3;
  state.counters["commit_nu_ms"] = bare * 1e3;
  state.counters["ratio"] = per_record_seconds / bare;
}

void BM_BareSqliteFullCommit(benchmark::State& state) {
  BareCommit bare(bench_folder("nu"), kRecord.dump());
  for (auto _ : state) state.SetIterationTime(bare.once());
}

// A household that has lived: `records` records in the table and a full list of deletion markers.
void fill(BridgeWithStore& b, std::int64_t records) {
  std::vector<fiches::RecordToSave> batch;
  for (std::int64_t i = 0; i < records; ++i) batch.push_back({kTable, kRecord});
  fiches::save_records(*b.store, batch, "awa", fiches::BatchMode::all_or_nothing);
  json markers = json::array();
  for (std::size_t i = 0; i < store::kTombstoneLimit; ++i)
    markers.push_back({{"table", kTable}, {"id", "ancien-" + std::to_string(i)}, {"deleted_at", "2026-01-01T00:00:00.000Z"}});
  store::merge_tombstones(*b.store, markers);
}

void BM_SaveThroughBridge(benchmark::State& state) {
  BridgeWithStore b("enregistrer");
  fill(b, state.range(0));
  BareCommit bare(b.folder, kRecord.dump());
  const json args = {{"table", kTable}, {"enregistrement", kRecord}};
  paired(state, bare, [&] {
    if (!b.call("enregistrer", args)) state.SkipWithError("save refused");
  });
}

void BM_SaveRecordInCore(benchmark::State& state) {
  BridgeWithStore b("enregistrer_coeur");
  fill(b, state.range(0));
  BareCommit bare(b.folder, kRecord.dump());
  paired(state, bare, [&] { benchmark::DoNotOptimize(fiches::save_record(*b.store, kTable, kRecord, "awa")); });
}

// Deletes one existing record per iteration with the list of deletion markers full: every delete adds
// one marker and drops the oldest, the steady state of a long-lived installation.
void BM_DeleteThroughBridge(benchmark::State& state) {
  BridgeWithStore b("supprimer");
  fill(b, state.range(0));
  BareCommit bare(b.folder, kRecord.dump());
  std::vector<std::string> ids;
  for (std::int64_t i = 0; i < state.max_iterations; ++i)
    ids.push_back(fiches::save_record(*b.store, kTable, kRecord, "awa")["id"].get<std::string>());
  std::size_t next = 0;
  paired(state, bare, [&] {
    if (!b.call("supprimer", {{"table", kTable}, {"ids", {ids.at(next++)}}})) state.SkipWithError("delete refused");
  });
}

// One batch of 5 000 saves, each with its version, marker check and journal entry, one commit.
void BM_SaveBatch(benchmark::State& state) {
  BridgeWithStore b("lot");
  BareCommit bare(b.folder, kRecord.dump());
  const auto count = state.range(0);
  std::vector<fiches::RecordToSave> batch;
  for (std::int64_t i = 0; i < count; ++i) batch.push_back({kTable, kRecord});
  const double before = bare.sample(100);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = fiches::save_records(*b.store, batch, "awa", fiches::BatchMode::keep_earlier);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    if (result.failure || result.saved.size() != static_cast<std::size_t>(count)) state.SkipWithError("batch refused");
    state.SetIterationTime(took);
    total += took;
  }
  per_record(state, total / static_cast<double>(state.iterations() * count), before, bare.sample(100));
}

// A CSV import of `lot` lines as the interface sends it: one request through the bridge carrying every
// record, one transaction, each record with its version and journal entry.
void BM_ImportThroughBridge(benchmark::State& state) {
  BridgeWithStore b("import");
  BareCommit bare(b.folder, kRecord.dump());
  const auto count = state.range(0);
  json records = json::array();
  for (std::int64_t i = 0; i < count; ++i) {
    json record = kRecord;
    record["code_article"] = "ART-2026-" + std::to_string(i % 10000);
    record["est_exemple"] = false;
    records.push_back(record);
  }
  const json args = {{"table", kTable}, {"enregistrements", records}};
  const double before = bare.sample(100);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto answer = b.answer("importer_enregistrements", args);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    if (!answer.value("ok", false) || answer["resultat"].value("crees", 0) != count) state.SkipWithError("import refused");
    state.SetIterationTime(took);
    total += took;
  }
  per_record(state, total / static_cast<double>(state.iterations() * count), before, bare.sample(100));
  state.counters["import_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
  state.counters["requete_mio"] = static_cast<double>(args.dump().size()) / (1024.0 * 1024.0);
}

// 10 000 single saves through the bridge, 16 callers in flight at once (the interface filling a list,
// the Wi-Fi pull); writers arriving together share a commit.
void BM_SavesInFlight(benchmark::State& state) {
  BridgeWithStore b("en_vol");
  BareCommit bare(b.folder, kRecord.dump());
  const auto total = state.range(0);
  const auto callers = state.range(1);
  const json args = {{"table", kTable}, {"enregistrement", kRecord}};
  const double before = bare.sample(100);
  double elapsed = 0;
  for (auto _ : state) {
    std::atomic<std::int64_t> next{0}, refused{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::int64_t c = 0; c < callers; ++c) {
      threads.emplace_back([&] {
        while (next.fetch_add(1) < total) {
          if (!b.call("enregistrer", args)) ++refused;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    if (refused > 0) state.SkipWithError("save refused");
    state.SetIterationTime(took);
    elapsed += took;
  }
  per_record(state, elapsed / static_cast<double>(state.iterations() * total), before, bare.sample(100));
  state.counters["par_seconde"] = static_cast<double>(state.iterations() * total) / elapsed;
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

BENCHMARK(BM_BareSqliteFullCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SaveThroughBridge)->ArgName("enregistrements")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_SaveRecordInCore)->ArgName("enregistrements")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_DeleteThroughBridge)->ArgName("enregistrements")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_SaveBatch)->ArgName("lot")->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ImportThroughBridge)->ArgName("lignes")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SavesInFlight)->ArgNames({"total", "en_vol"})->Args({10000, 16})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VerifyJournal)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
