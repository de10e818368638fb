// The "Aujourd'hui" command (core/jour through the gate, as the window calls it) on a household of `n`
// records per module (5 n in all), against one bare SQLite read of the same five tables in the same run:
// every real record's stored document stepped through and its text taken, on a connection of its own.
// The two alternate round by round so that a busy machine slows both alike. Two households:
// - "foyer": years of history read on Monday 14/12/2026 - past chores done, past bills paid, past menus
//   served, past wages settled - with a normal day's worth of lines (the main figure);
// - "pire": every date within November and December 2026 and every status mixed, so that about a third
//   of all records are lines of the day (the worst case: most of the time goes into the answer itself).
// Usage: jour_bench [rounds=9] [records per module=10000] [foyer|pire|tous=tous]
#include <sqlite3.h>

#include <algorithm>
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

// Every field filled, dates spread over two months around today so that every group has lines to sort.
json worst_record(const catalogue::ModuleDefinition& module, std::int64_t i, std::int64_t) {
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

std::string date_of(std::int64_t day) { return jour::date_de(day); }

// Every field filled as above, then the members the day reads set as years of a household's life: record
// i of n is (n - 1 - i) steps before today, a step a few hours long, and only the last ones are open.
json household_record(const catalogue::ModuleDefinition& module, std::int64_t i, std::int64_t n) {
  json r = worst_record(module, i, n);
  const std::int64_t today = *jour::jour_de("14/12/2026");
  const std::int64_t back = n - 1 - i;  // 0 for the newest record
  if (module.table == "provisions_stocks") {
    // One in 500 at or under its threshold, one in 1000 to use within the week, the rest far off or none.
    const bool alert = i % 500 == 7;
    r["quantite_stock"] = alert ? i % 2 : 10 + i % 7;
    r["seuil_alerte"] = 2;
    r["statut"] = alert ? "Stock bas" : "Disponible";
    r["date_peremption"] = i % 1000 == 3 ? date_of(today + i % 9 - 1) : i % 3 ? date_of(today + 200 + i % 400) : "";
  } else if (module.table == "menus_repas") {
    // Three meals a day, the last week's worth still ahead and planned, the rest served.
    const std::int64_t day = today + 7 - back / 3;
    r["date_repas"] = date_of(day);
    r["moment_repas"] = std::vector<const char*>{"Petit-déjeuner", "Déjeuner", "Dîner"}[static_cast<std::size_t>(back % 3)];
    r["statut"] = day < today ? "Servi" : "Planifié";
    r["code_article"] = worst_record(*catalogue::find_module_by_table("provisions_stocks"), i, n).at("code_article");
  } else if (module.table == "taches_menage") {
    // Five chores a day done for years; the last day's five and the next days' are open.
    const std::int64_t day = today + 2 - back / 5;
    r["date_prevue"] = date_of(day);
    r["statut"] = day < today - 1 ? "Terminé" : "À faire";
    r["frequence"] = day < today - 1 ? "Ponctuelle" : "Quotidienne";
  } else if (module.table == "personnel_maison") {
    // A pay record a day, settled except the last four.
    const std::int64_t day = today - back;
    r["date_paie"] = date_of(day);
    r["montant_verse"] = back < 4 ? 0 : 1000000;
    r["statut"] = back < 4 ? "À payer" : "Payé";
  } else if (module.table == "budget_foyer") {
    // Four bills and incomes a day, paid up to the day before yesterday; from yesterday on still open.
    const std::int64_t day = today + 9 - back / 4;
    r["date_echeance"] = date_of(day);
    r["date_mvt"] = date_of(day);
    r["statut"] = day < today - 1 ? "Payé" : "À payer";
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

struct Figures {
  double day = 0, read = 0, members = 0;
  std::size_t lines = 0, answer_bytes = 0;
};

Figures run(const char* name, json (*record_of)(const catalogue::ModuleDefinition&, std::int64_t, std::int64_t),
            int rounds, std::int64_t per_module) {
  const auto folder = benchkit::bench_folder(std::string("jour-") + name);
  const auto file = folder / "tavrim_com_tavrim_domelia.sqlite3";
  // A fixed day, so that every run (whatever the date) answers the same groups: Monday 14/12/2026, 10:00 in
  // Kinshasa.
  auto store = store::Store::open(file, [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1797238800000)); });
  auto gate = commandes::core_gate(*store);
  auto owner = gate->run("creer_proprietaire",
                         {{"identifiant", benchkit::kOwner}, {"pin", benchkit::kPin}, {"structure", {{"paysCode", "CD"}}}}, "");
  if (!owner.ok) {
    std::fprintf(stderr, "%s\n", owner.error.c_str());
    std::exit(1);
  }
  const std::string session = owner.value.at("session");
  for (const auto& module : catalogue::modules()) {
    std::vector<fiches::RecordToSave> records;
    for (std::int64_t i = 0; i < per_module; ++i) records.push_back({module.table, record_of(module, i, per_module), false});
    fiches::save_records(*store, records, benchkit::kOwner, fiches::BatchMode::all_or_nothing);
  }
  sqlite3* bare = nullptr;
  sqlite3_open_v2(file.string().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);

  // Every member the rule names read from every real record's document, as the command read them before
  // it kept them as columns: what choosing the rows saves.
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
  Figures f;
  for (int round = 0; round < rounds + 1; ++round) {
    const double r = bare_read(bare);
    const auto start = Clock::now();
    auto answer = gate->run("aujourdhui", json::object(), session);
    const double d = ms_since(start);
    if (!answer.ok) {
      std::fprintf(stderr, "%s\n", answer.error.c_str());
      std::exit(1);
    }
    if (round == 0) continue;  // warms both caches
    reads.push_back(r);
    members.push_back(members_read());
    days.push_back(d);
    f.lines = 0;
    for (const auto& g : answer.value.at("groupes")) {
      f.lines += g.at("lignes").size();
      if (g.contains("apart")) f.lines += g.at("apart").at("lignes").size();
    }
    f.answer_bytes = answer.value.dump().size();
  }
  sqlite3_close(bare);
  gate.reset();
  store.reset();
  // Once: the same file as the version before kept it (none of the day's columns), then opened - the
  // columns added and filled from every record in the opening transaction.
  std::string downgrade = "DELETE FROM meta WHERE cle = 'colonnes_enregistrements'; PRAGMA user_version = 3;";
  for (const auto& module : catalogue::modules()) {
    const auto kept = module.indexed_keys();
    for (const auto& c : catalogue::stored_columns(module))
      if (std::find(kept.begin(), kept.end(), c.cle) == kept.end())
        downgrade += "DROP INDEX IF EXISTS " + module.table + "_" + c.cle + "; DROP INDEX IF EXISTS " + module.table + "_" +
                     c.cle + "_1; ALTER TABLE " + module.table + " DROP COLUMN " + c.cle + ";";
  }
  sqlite3* old = nullptr;
  sqlite3_open(file.string().c_str(), &old);
  sqlite3_exec(old, downgrade.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(old);
  const auto opening = Clock::now();
  store::Store::open(file);
  const double upgrade = ms_since(opening);
  f.read = benchkit::median(reads);
  f.day = benchkit::median(days);
  f.members = benchkit::median(members);
  std::printf("%s: records per module %lld (%lld in all), %d rounds\n", name, static_cast<long long>(per_module),
              static_cast<long long>(per_module * 5), rounds);
  std::printf("  aujourdhui command:  median %.1f ms (%zu lines, %zu bytes answered)\n", f.day, f.lines, f.answer_bytes);
  std::printf("  bare SQLite read:    median %.1f ms\n", f.read);
  std::printf("  (every member the rule names read from the documents: median %.1f ms)\n", f.members);
  std::printf("  ratio aujourdhui / bare read: %.2f\n", f.read > 0 ? f.day / f.read : 0.0);
  std::printf("  opening it as a version-3 file (columns added and filled): %.0f ms\n", upgrade);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::int64_t per_module = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  const std::string which = argc > 3 ? argv[3] : "tous";
  if (which == "foyer" || which == "tous") run("foyer", household_record, rounds, per_module);
  if (which == "pire" || which == "tous") run("pire", worst_record, rounds, per_module);
  return 0;
}
