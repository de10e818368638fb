/*
 * Tests Save record and Delete records against a temporary store whose clock moves only by
 * t.advance. The Records fixture saves into provisions_stocks as "awa" and reads back the journal,
 * its latest entry and the tombstone list. The cases cover version and instant stamping, replayed
 * operations, training saves and the tombstoning of unknown ids. They also cover the trimmed
 * tombstone list, refused input with its exact message, rollback when the journal refuses an
 * entry, and the accounts version the gate relies on.
 */
#include "core/fiches/fiches.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/fiches/marqueurs.h"
#include "core/fiches/restauration.h"
#include "core/journal/journal.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"

using namespace domelia;
using nlohmann::json;
using store::Selection;

namespace {

constexpr const char* kTable = "provisions_stocks";

class Records : public ::testing::Test {
 protected:
  json save(const json& data, bool training = false) { return fiches::save_record(*t.store, kTable, data, "awa", training); }
  // Uses the total counted by verify as the number of journal entries.
  std::size_t journal_size() { return journal::verify(*t.store).total; }
  journal::Entry last_entry() { return journal::latest(*t.store, 1).at(0); }
  json tombstones() { return store::read_tombstones(*t.store); }
  testkit::TempStore t;
};

}  // namespace

TEST_F(Records, SaveCreatesThenModifies) {
  // The data's version 41 and old cree_le are expected to be replaced: the creation gets version 1
  // and the clock's instant.
  auto created = save({{"designation", "Riz"}, {"version_enregistrement", 41}, {"cree_le", "2000-01-01T00:00:00.000Z"}});
  // A version 4 uuid: the third group starts with 4, and the fourth starts with 8, 9, a or b.
  static const std::regex uuid_v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(created["id"].get<std::string>(), uuid_v4));
  EXPECT_TRUE(std::regex_match(created["op_uuid"].get<std::string>(), uuid_v4));
  EXPECT_EQ(created["version_enregistrement"], 1);
  EXPECT_EQ(created["cree_le"], "2026-11-24T08:15:30.123Z");
  EXPECT_EQ(created["modifie_le"], created["cree_le"]);
  EXPECT_EQ(created["est_formation"], false);
  EXPECT_EQ(last_entry().action, "CREATION");
  EXPECT_EQ(last_entry().cible, std::string(kTable) + ":" + created["id"].get<std::string>());
  EXPECT_EQ(last_entry().details, "version=1");
  EXPECT_EQ(last_entry().utilisateur, "awa");

  // After five seconds, modifie_le moves by exactly five seconds while cree_le stays the same.
  t.advance(std::chrono::seconds(5));
  auto changed = save({{"id", created["id"]}, {"statut", "Stock bas"}});
  EXPECT_EQ(changed["version_enregistrement"], 2);
  EXPECT_EQ(changed["cree_le"], created["cree_le"]);
  EXPECT_EQ(changed["modifie_le"], "2026-11-24T08:15:35.123Z");
  // No op_uuid is given, so each save generates a new one.
  EXPECT_NE(changed["op_uuid"], created["op_uuid"]);
  EXPECT_EQ(changed["designation"], "Riz") << "a field absent from the data keeps its stored value";
  EXPECT_EQ(last_entry().action, "MODIFICATION");
  EXPECT_EQ(last_entry().details, "version=2");
  EXPECT_EQ(*store::read_record(*t.store, kTable, created["id"]), changed);
  EXPECT_EQ(journal_size(), 2u);
}

TEST_F(Records, ReplayedOperationHasNoSecondEffect) {
  auto first = save({{"id", "r1"}, {"op_uuid", "op-A"}, {"designation", "Riz"}});
  t.advance(std::chrono::seconds(1));
  // Same id and op but different content: the stored record is returned as it was, and no journal
  // entry is added.
  auto replay = save({{"id", "r1"}, {"op_uuid", "op-A"}, {"designation", "Autre"}});
  EXPECT_EQ(replay, first);
  EXPECT_EQ(*store::read_record(*t.store, kTable, "r1"), first);
  EXPECT_EQ(journal_size(), 1u);
  // A new op on the same record is an ordinary update, so it reaches version 2.
  auto next = save({{"id", "r1"}, {"op_uuid", "op-B"}, {"designation", "Autre"}});
  EXPECT_EQ(next["version_enregistrement"], 2);
}

TEST_F(Records, SaveRemovesTheTombstoneUnlessTraining) {
  // In both modes the row was deleted first, so the save is a creation. A real save drops the
  // tombstone and journals one entry; a training save leaves both alone.
  for (bool training : {false, true}) {
    SCOPED_TRACE(training);
    const std::string id = training ? "t-train" : "t-real";
    save({{"id", id}});
    fiches::delete_records(*t.store, kTable, {id}, "awa");
    ASSERT_EQ(tombstones().back()["id"], id);
    const auto before = journal_size();
    auto again = save({{"id", id}, {"designation", "revenu"}}, training);
    EXPECT_EQ(again["est_formation"], training);
    EXPECT_EQ(again["version_enregistrement"], 1) << "the record was gone, so this is a creation";
    // Only the last tombstone is checked, because this id is the one just deleted.
    const bool still_there = !tombstones().empty() && tombstones().back()["id"] == id;
    EXPECT_EQ(still_there, training);
    EXPECT_EQ(journal_size(), before + (training ? 0 : 1));
  }
}

TEST_F(Records, TrainingSaveIsSilentButItsDeletionIsJournaled) {
  // A training row shows only under the formation selection and in count_records with true, yet
  // deleting it is journaled and tombstoned like any other row.
  auto record = save({{"designation", "Exercice"}}, true);
  EXPECT_EQ(journal_size(), 0u);
  EXPECT_EQ(store::read_records(*t.store, kTable, Selection::formation).size(), 1u);
  EXPECT_TRUE(store::read_records(*t.store, kTable, Selection::reelles).empty());
  EXPECT_EQ(store::count_records(*t.store, true)[kTable], 1);
  EXPECT_EQ(store::count_records(*t.store, false)[kTable], 0);
  fiches::delete_records(*t.store, kTable, {record["id"].get<std::string>()}, "awa");
  EXPECT_EQ(last_entry().action, "SUPPRESSION_GROUPEE");
  EXPECT_EQ(tombstones().size(), 1u);
}

TEST_F(Records, DeleteTombstonesEveryIdGiven) {
  save({{"id", "a"}});
  // "absent" never existed, yet it is counted in the return, tombstoned and included in nb=2.
  EXPECT_EQ(fiches::delete_records(*t.store, kTable, {"a", "absent"}, "awa"), 2u);
  EXPECT_FALSE(store::read_record(*t.store, kTable, "a"));
  auto list = tombstones();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (json{{"table", kTable}, {"id", "a"}, {"deleted_at", "2026-11-24T08:15:30.123Z"}, {"deleted_by", "awa"}}));
  EXPECT_EQ(list[1]["id"], "absent");
  EXPECT_EQ(last_entry().action, "SUPPRESSION_GROUPEE");
  EXPECT_EQ(last_entry().cible, kTable);
  EXPECT_EQ(last_entry().details, "nb=2");

  const auto before = journal_size();
  // An empty list returns 0 and adds no journal entry.
  EXPECT_EQ(fiches::delete_records(*t.store, kTable, {}, "awa"), 0u);
  EXPECT_EQ(journal_size(), before);
}

TEST_F(Records, TombstoneListKeepsTheLast2000InListOrder) {
  json preload = json::array();
  // There are already 2000 tombstones, so one new deletion pushes out old-0 and the front becomes
  // old-1.
  for (int i = 0; i < 2000; ++i) preload.push_back({{"table", kTable}, {"id", "old-" + std::to_string(i)}});
  store::merge_tombstones(*t.store, preload);

  fiches::delete_records(*t.store, kTable, {"new-1"}, "awa");
  auto list = tombstones();
  ASSERT_EQ(list.size(), 2000u);
  EXPECT_EQ(list.front()["id"], "old-1");
  EXPECT_EQ(list.back()["id"], "new-1");

  // Deleting again the oldest keeps its place with the new date, so the next new deletion drops it.
  t.advance(std::chrono::minutes(1));
  // Deleted again, old-1 stays at the front with binta and the new instant instead of moving to
  // the back. The next deletion, new-2, then drops it, and old-2 leads.
  fiches::delete_records(*t.store, kTable, {"old-1"}, "binta");
  list = tombstones();
  EXPECT_EQ(list.front()["id"], "old-1");
  EXPECT_EQ(list.front()["deleted_by"], "binta");
  EXPECT_EQ(list.front()["deleted_at"], "2026-11-24T08:16:30.123Z");
  fiches::delete_records(*t.store, kTable, {"new-2"}, "awa");
  list = tombstones();
  ASSERT_EQ(list.size(), 2000u);
  EXPECT_EQ(list.front()["id"], "old-2");
}

TEST_F(Records, BadInputIsRefusedWithAMessageAndChangesNothing) {
  save({{"id", "kept"}, {"designation", "Riz"}});
  const auto before = journal_size();
  // Each case must throw StoreError with exactly this message; a case that returns normally is
  // reported by ADD_FAILURE.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"Table de module inconnue.", [&] { fiches::save_record(*t.store, "journal", json::object(), "awa"); }},
      {"Table de module inconnue.", [&] { fiches::delete_records(*t.store, "comptes", {"x"}, "awa"); }},
      {"Table de module inconnue.", [&] { store::read_records(*t.store, "meta"); }},
      {"L'enregistrement doit être un objet.", [&] { save(json::array({1, 2})); }},
      {"L'enregistrement doit être un objet.", [&] { save("texte"); }},
      {"L'identifiant de l'enregistrement doit être un texte.", [&] { save({{"id", 12}}); }},
      {"L'identifiant d'opération doit être un texte.", [&] { save({{"op_uuid", json::object()}}); }},
      {"Un identifiant à supprimer est vide.", [&] { fiches::delete_records(*t.store, kTable, {"kept", ""}, "awa"); }},
      {"La liste des marques de suppression doit être une liste.", [&] { fiches::apply_tombstones(*t.store, json::object(), "awa"); }},
      {"Le contenu à restaurer doit être un objet.", [&] { fiches::replace_module_tables(*t.store, json::array(), "awa"); }},
  };
  for (const auto& [message, operation] : cases) {
    try {
      operation();
      ADD_FAILURE() << "accepted: " << message;
    } catch (const store::StoreError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // None of the refused calls changed anything, including the delete of {"kept", ""}, whose empty
  // id is caught before kept is removed.
  EXPECT_EQ(journal_size(), before);
  EXPECT_EQ(store::read_records(*t.store, kTable).size(), 1u);
  EXPECT_TRUE(tombstones().empty());
}

TEST_F(Records, AFailurePartWayLeavesNothingWritten) {
  save({{"id", "kept"}, {"designation", "Riz"}});
  fiches::delete_records(*t.store, kTable, {"gone"}, "awa");
  const auto rows_before = store::read_records(*t.store, kTable);
  const auto tombstones_before = tombstones();
  // The journal refuses every new entry: each operation must undo its record and tombstone changes.
  testkit::raw_sql(t.file(), "CREATE TRIGGER refuse BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'non'); END");
  // Each operation fails at its journal entry. Equal snapshots afterwards show that the row and
  // tombstone changes made before that point were undone.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"save new", [&] { save({{"designation", "Huile"}}); }},
      {"save existing", [&] { save({{"id", "kept"}, {"designation", "Autre"}}); }},
      {"save over tombstone", [&] { save({{"id", "gone"}}); }},
      {"delete", [&] { fiches::delete_records(*t.store, kTable, {"kept"}, "awa"); }},
      {"apply", [&] { fiches::apply_tombstones(*t.store, json::array({{{"table", kTable}, {"id", "kept"}}}), "awa"); }},
      {"replace", [&] { fiches::replace_module_tables(*t.store, {{kTable, json::array()}}, "awa"); }},
  };
  for (const auto& [name, operation] : operations) {
    // The trigger's abort reaches the caller as StoreError.
    EXPECT_THROW(operation(), store::StoreError) << name;
    EXPECT_EQ(store::read_records(*t.store, kTable), rows_before) << name;
    EXPECT_EQ(tombstones(), tombstones_before) << name;
  }
}

// What the gate relies on to keep the acting account between commands: the accounts version moves with
// every kind of write to `comptes` (an emptying DELETE and a reopened file included) and stays put for the
// module writes, so an ordinary save does not throw the kept account away.
TEST_F(Records, AccountsVersionMovesWithEveryWriteToTheAccountsAndOnlyThen) {
  // Five kinds of write to comptes, down to emptying the table; each one must raise the version.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"insert", "INSERT INTO comptes (id, donnees) VALUES ('a', '{}'), ('b', '{}')"},
      {"replace", "INSERT OR REPLACE INTO comptes (id, donnees) VALUES ('a', '{\"actif\":false}')"},
      {"update", "UPDATE comptes SET role = 'lecteur' WHERE id = 'b'"},
      {"delete one", "DELETE FROM comptes WHERE id = 'a'"},
      {"empty the table", "DELETE FROM comptes"},
  };
  for (const auto& [name, sql] : writes) {
    const auto before = t.store->accounts_version();
    t.store->write([&](store::Database& db) { db.exec(sql); });
    EXPECT_GT(t.store->accounts_version(), before) << name;
  }
  // A module save, a delete, and a DELETE on comptes that matches no row must all leave the
  // version where it was.
  const auto before = t.store->accounts_version();
  auto saved = save({{"designation", "Riz"}});
  fiches::delete_records(*t.store, kTable, {saved["id"].get<std::string>()}, "awa");
  t.store->write([](store::Database& db) { db.exec("DELETE FROM comptes WHERE id = 'absent'"); });
  EXPECT_EQ(t.store->accounts_version(), before);

  // Closing the store also raises the version, and after reopening, a write to comptes gives a
  // non-zero version.
  t.store->close();
  EXPECT_GT(t.store->accounts_version(), before);
  t.reopen();
  t.store->write([&](store::Database& db) { db.exec(writes[0].second); });
  EXPECT_GT(t.store->accounts_version(), 0u);
}
