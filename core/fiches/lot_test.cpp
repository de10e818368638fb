/*
 * Tests batch saving through fiches::save_records and save_records_in, single saves from many
 * threads, and closing the store. The Batch fixture owns one TempStore. Its helpers count rows of
 * provisions_stocks, and they count journal entries through journal::verify. A SQLite trigger
 * makes the journal refuse the entry of one chosen record. The row is written before its entry, so
 * a refused entry shows whether the row write was rolled back. Every test then checks that the
 * journal chain stays intact.
 */
#include "core/fiches/lot.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"

using namespace domelia;
using nlohmann::json;
using fiches::BatchMode;
using fiches::RecordToSave;

namespace {

constexpr const char* kTable = "provisions_stocks";

// Sets "id" last, so an "id" already in `fields` is overwritten; the record always targets kTable.
RecordToSave item(const std::string& id, json fields = json::object()) {
  fields["id"] = id;
  return {kTable, fields};
}

// Counts through journal::verify, so each count also walks the whole chain.
std::size_t journal_size(testkit::TempStore& t) { return journal::verify(*t.store).total; }
std::size_t rows(testkit::TempStore& t) { return store::read_records(*t.store, kTable).size(); }

// The journal refuses the entry of one record: its row is written first, so undoing it shows.
void refuse_journal_entry_of(testkit::TempStore& t, const std::string& id) {
  // The trigger matches the journal's `cible`, which has the form "provisions_stocks:<id>", as the
  // journal assertions below show. RAISE(ABORT) fails only that insert, and the save then sees a
  // database error.
  testkit::raw_sql(t.file(), "CREATE TRIGGER refuse BEFORE INSERT ON journal WHEN NEW.cible = '" + std::string(kTable) +
                                 ":" + id + "' BEGIN SELECT RAISE(ABORT, 'non'); END");
}

class Batch : public ::testing::Test {
 protected:
  std::size_t journal_size() { return ::journal_size(t); }
  std::size_t rows() { return ::rows(t); }
  void refuse_journal_entry_of(const std::string& id) { ::refuse_journal_entry_of(t, id); }
  testkit::TempStore t;
};

}  // namespace

TEST_F(Batch, EachRecordIsSavedAsSaveRecordDoesIt) {
  // Deleting these two first leaves a tombstone for each, so the batch below shows which kind of
  // save clears a marker.
  fiches::delete_records(*t.store, kTable, {"revenu", "formation"}, "awa");
  auto result = fiches::save_records(*t.store,
                                    {item("a", {{"designation", "Riz"}}), item("a", {{"quantite_stock", 3}}),
                                     item("revenu"), {kTable, {{"id", "formation"}}, true}},
                                    "binta", BatchMode::keep_earlier);
  ASSERT_FALSE(result.failure);
  ASSERT_EQ(result.saved.size(), 4u);
  EXPECT_EQ(result.saved[1]["version_enregistrement"], 2);
  EXPECT_EQ(result.saved[1]["designation"], "Riz");
  EXPECT_EQ(*store::read_record(*t.store, kTable, "a"), result.saved[1]);
  EXPECT_EQ(result.saved[3]["est_formation"], true);
  // The real save took its marker away; the training one left its marker alone and journaled nothing.
  auto markers = store::read_tombstones(*t.store);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]["id"], "formation");
  // latest returns the newest entry first. [0] is revenu's creation, [1] is a's second save and
  // [2] is a's first. The training save left no entry, so it is not among them.
  auto entries = journal::latest(*t.store, 3);
  EXPECT_EQ(entries[2].action, "CREATION");
  EXPECT_EQ(entries[1].action, "MODIFICATION");
  EXPECT_EQ(entries[1].details, "version=2");
  EXPECT_EQ(entries[0].cible, std::string(kTable) + ":revenu");
  EXPECT_EQ(entries[0].utilisateur, "binta");
  EXPECT_TRUE(journal::verify(*t.store).intacte);
  // An empty batch returns no saved records.
  EXPECT_EQ(fiches::save_records(*t.store, {}, "awa", BatchMode::keep_earlier).saved.size(), 0u);
}

TEST_F(Batch, AFailingRecordIsNamedAndNothingOfItIsWritten) {
  struct Case {
    const char* name;
    RecordToSave failing;
    std::string id;
    std::string message;
  };
  // Every case fails on the third record (index 2, "n° 3" in the message). The id is empty
  // whenever no text id can be read from the record.
  const std::vector<Case> cases = {
      {"not an object", {kTable, json::array({1})}, "", "Enregistrement n° 3 non enregistré. L'enregistrement doit être un objet."},
      {"unknown table", {"comptes", {{"id", "x"}}}, "x", "Enregistrement n° 3 (x) non enregistré. Table de module inconnue."},
      {"id not text", {kTable, {{"id", 7}}}, "", "Enregistrement n° 3 non enregistré. L'identifiant de l'enregistrement doit être un texte."},
      {"refused by the database after its row was written", item("refuse"), "refuse",
       "Enregistrement n° 3 (refuse) non enregistré. Erreur de la base de données : l'opération n'a pas été enregistrée."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each mode gets a fresh TempStore, so the trigger and the tombstone do not carry over between
    // runs.
    for (auto mode : {BatchMode::keep_earlier, BatchMode::all_or_nothing}) {
      testkit::TempStore f;
      ::refuse_journal_entry_of(f, "refuse");
      fiches::delete_records(*f.store, kTable, {"refuse"}, "awa");
      const auto journal_before = ::journal_size(f);
      auto result =
          fiches::save_records(*f.store, {item("r1"), item("r2"), c.failing, item("r4")}, "awa", mode);
      ASSERT_TRUE(result.failure);
      EXPECT_EQ(result.failure->index, 2u);
      EXPECT_EQ(result.failure->id, c.id);
      EXPECT_EQ(result.failure->message, c.message);
      // keep_earlier keeps r1 and r2, giving two rows and two journal entries. all_or_nothing
      // rolls back the whole batch. r4 is never saved in either mode.
      const bool kept = mode == BatchMode::keep_earlier;
      EXPECT_EQ(result.saved.size(), kept ? 2u : 0u);
      EXPECT_EQ(::rows(f), kept ? 2u : 0u) << "the records after the failing one are not saved either";
      EXPECT_EQ(::journal_size(f), journal_before + (kept ? 2 : 0));
      EXPECT_FALSE(store::read_record(*f.store, kTable, "refuse"));
      EXPECT_EQ(store::read_tombstones(*f.store).size(), 1u) << "the failing record's marker stays";
      // The head the journal keeps in memory was undone with the failing record: the chain goes on.
      fiches::save_record(*f.store, kTable, {{"id", "après"}}, "awa");
      EXPECT_TRUE(journal::verify(*f.store).intacte);
    }
  }
}

TEST_F(Batch, AnImporterCanWrapTheBatchInItsOwnTransaction) {
  refuse_journal_entry_of("refuse");
  EXPECT_THROW(t.store->write([&](store::Database& db) {
    fiches::save_records_in(db, t.now, {item("r1"), item("refuse")}, "awa");
  }),
               fiches::BatchError);
  EXPECT_EQ(rows(), 0u);
  EXPECT_EQ(journal_size(), 0u);
}

// Writers arriving together share commits; each still gets its own answer, and one that fails is
// undone alone.
TEST_F(Batch, ConcurrentSavesShareCommitsAndFailAlone) {
  // Every thread targets the same refused id, so the failures land while other writers are
  // committing.
  refuse_journal_entry_of("refuse");
  constexpr int kThreads = 16, kEach = 40;
  std::atomic<int> refused{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kThreads; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        // About one save in seven targets "refuse". For example, w=3 and i=4 gives 7 % 7 == 0.
        const bool bad = (w + i) % 7 == 0;
        try {
          auto saved = fiches::save_record(*t.store, kTable, {{"id", bad ? "refuse" : "w" + std::to_string(w) + "-" + std::to_string(i)}}, "awa");
          // `wrong` counts a refused id that was stored, a good record that threw, or a new record
          // whose version is not 1.
          if (bad || saved["version_enregistrement"] != 1) ++wrong;
        } catch (const store::StoreError&) {
          if (bad) ++refused; else ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(refused.load(), 0);
  // 16 × 40 = 640 attempts, less the refused ones.
  EXPECT_EQ(rows(), static_cast<std::size_t>(kThreads * kEach - refused.load()));
  EXPECT_FALSE(store::read_record(*t.store, kTable, "refuse"));
  auto verification = journal::verify(*t.store);
  EXPECT_TRUE(verification.intacte);
  // Each stored record has exactly one creation entry, and refused saves left none behind.
  EXPECT_EQ(verification.total, rows());
}

TEST_F(Batch, CloseFoldsTheLogIntoTheFileAndRefusesLaterWrites) {
  fiches::save_record(*t.store, kTable, {{"id", "a"}}, "awa");
  // The write-ahead log file exists once a write has happened.
  const auto wal = t.file().string() + "-wal";
  EXPECT_TRUE(std::filesystem::exists(wal));
  t.store->close();
  // close folds the log into the main file and removes it.
  EXPECT_FALSE(std::filesystem::exists(wal));
  try {
    fiches::save_record(*t.store, kTable, {{"id", "b"}}, "awa");
    ADD_FAILURE() << "a closed store accepted a write";
  } catch (const store::StoreError& e) {
    EXPECT_STREQ(e.what(), "L'application se ferme : l'opération n'a pas été effectuée.");
  }
  EXPECT_THROW(store::read_record(*t.store, kTable, "a"), store::StoreError);
  // A second close does not throw. The reopened store then reads "a" back from the main file.
  t.store->close();
  t.reopen();
  EXPECT_TRUE(store::read_record(*t.store, kTable, "a"));
}
