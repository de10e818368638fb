/*
 * Tests the deletion markers through the store. It covers merging with in-place replacement and
 * appending, the move of a list stored by version 1 into rows, and rows outside the module tables.
 * It also covers applying markers to records and restoring module tables. Each test uses a fresh
 * temporary store, and some change the file directly with raw SQL.
 */
#include "core/store/tombstones.h"

#include <gtest/gtest.h>

#include "core/fiches/fiches.h"
#include "core/fiches/marqueurs.h"
#include "core/fiches/restauration.h"
#include "core/journal/journal.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// Builds a well-formed marker with a default deletion time and author, so each case varies only
// the fields it tests.
json tomb(const std::string& table, const std::string& id, const std::string& at = "2026-01-01T00:00:00.000Z") {
  return {{"table", table}, {"id", id}, {"deleted_at", at}, {"deleted_by", "sync"}};
}

class Tombstones : public ::testing::Test {
 protected:
  testkit::TempStore t;
};

}  // namespace

TEST_F(Tombstones, MergeReplacesInPlaceAppendsNewAndDropsMalformed) {
  store::merge_tombstones(*t.store, json::array({tomb("menus_repas", "a"), tomb("menus_repas", "b")}));
  auto merged = store::merge_tombstones(
      *t.store, json::array({tomb("menus_repas", "c"), tomb("menus_repas", "a", "2026-02-02T00:00:00.000Z"),
                             tomb("comptes", "x"), tomb("menus_repas", ""), json("pas un objet"),
                             json{{"table", "menus_repas"}, {"id", 5}}}));
  // Of the six entries only c and the new a pass the check. a keeps its first place with its new
  // date, and c is appended after b, giving a, b, c.
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0], tomb("menus_repas", "a", "2026-02-02T00:00:00.000Z"));
  EXPECT_EQ(merged[1]["id"], "b");
  EXPECT_EQ(merged[2]["id"], "c");
  EXPECT_EQ(store::read_tombstones(*t.store), merged);
}

// Rewrites the file as the previous version kept it: the whole list as one `meta` value.
void make_version_1(testkit::TempStore& t, const std::optional<std::string>& stored_list) {
  // The store is closed first so the file can be edited. Dropping the table and setting
  // `user_version` to 1 makes the next open take the version 1 upgrade path, including the list
  // move.
  t.store.reset();
  std::string sql = "DROP TABLE tombstones_sync; PRAGMA user_version = 1;";
  if (stored_list) {
    std::string quoted;
    // Single quotes are doubled so the list text fits inside an SQL string literal.
    for (char c : *stored_list) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql += "INSERT INTO meta (cle, valeur) VALUES ('tombstones_sync', '" + quoted + "');";
  }
  testkit::raw_sql(t.file(), sql);
  t.reopen();
}

TEST_F(Tombstones, FirstStartMovesTheStoredListIntoRows) {
  json long_list = json::array();
  for (int i = 0; i < 2005; ++i) long_list.push_back(tomb("menus_repas", "m" + std::to_string(i)));
  // The 2005 entries exceed the limit of 2000 by 5, so m0 to m4 are cut and m5 to m2004 remain in
  // order.
  const json kept = [&] {
    json last = json::array();
    for (int i = 5; i < 2005; ++i) last.push_back(long_list[i]);
    return last;
  }();
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    json expected;
  };
  // In the first case, the repeated a updates its first place with the later date. comptes and the
  // string entry are dropped, leaving a then b.
  const std::vector<Case> cases = {
      {"a list, with a repeated key, a foreign table and a malformed entry",
       json::array({tomb("menus_repas", "a"), tomb("budget_foyer", "b"), tomb("comptes", "c"),
                    tomb("menus_repas", "a", "2026-02-02T00:00:00.000Z"), json("x")})
           .dump(),
       json::array({tomb("menus_repas", "a", "2026-02-02T00:00:00.000Z"), tomb("budget_foyer", "b")})},
      {"longer than the limit", long_list.dump(), kept},
      {"an object", json{{"oups", 1}}.dump(), json::array()},
      {"not JSON", "pas du json", json::array()},
      {"nothing stored", std::nullopt, json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own store, since `make_version_1` rewrites the file.
    testkit::TempStore f;
    make_version_1(f, c.stored);
    EXPECT_EQ(store::read_tombstones(*f.store), c.expected);
    EXPECT_EQ(store::read_setting(*f.store, store::KeyValueTable::meta, "tombstones_sync"), c.expected)
        << "read under its internal name, the list is the rows";
    // After reopening, `user_version` is current, so the upgrade does not run again and the rows
    // read back unchanged.
    f.reopen();  // the move happens once
    EXPECT_EQ(store::read_tombstones(*f.store), c.expected);
    // A deletion after the move still puts its marker last, even in the long case where adding it
    // forces another cut.
    EXPECT_EQ(fiches::delete_records(*f.store, "menus_repas", {"neuf"}, "awa"), 1u);
    EXPECT_EQ(store::read_tombstones(*f.store).back()["id"], "neuf");
  }
}

TEST_F(Tombstones, RowsOutsideTheFiveTablesAreIgnoredAndTheListIsNotWrittenByName) {
  store::merge_tombstones(*t.store, json::array({tomb("menus_repas", "a")}));
  // The store stays open while these rows are inserted behind it. One names a foreign table and
  // one has an empty id, so reading leaves both out.
  testkit::raw_sql(t.file(), "INSERT INTO tombstones_sync (\"table\", id, deleted_at, deleted_by) VALUES "
                             "('comptes', 'x', '', ''), ('menus_repas', '', '', '')");
  EXPECT_EQ(store::read_tombstones(*t.store), json::array({tomb("menus_repas", "a")}));
  // Writing under the internal name is refused, and the single readable marker stays as it was.
  EXPECT_THROW(store::write_setting(*t.store, store::KeyValueTable::meta, "tombstones_sync", json::array()),
               store::StoreError);
  EXPECT_EQ(store::read_tombstones(*t.store).size(), 1u);
}

TEST_F(Tombstones, ApplyDeletesWhatExistsWhateverItsDates) {
  fiches::save_record(*t.store, "menus_repas", {{"id", "m1"}}, "awa");
  // The marker carries the clock's starting time, earlier than the second save of m1, and m1 is
  // still deleted: no dates are compared.
  t.advance(std::chrono::hours(48));
  fiches::save_record(*t.store, "menus_repas", {{"id", "m1"}, {"plat_principal", "changé après"}}, "awa");
  fiches::save_record(*t.store, "budget_foyer", {{"id", "b1"}}, "awa");

  auto deleted = fiches::apply_tombstones(*t.store,
                                         json::array({tomb("menus_repas", "m1", "2026-11-24T08:15:30.123Z"),
                                                      tomb("menus_repas", "jamais-vu"), tomb("journal", "b1"),
                                                      tomb("budget_foyer", "")}),
                                         "proprietaire");
  // Only m1 is deleted. jamais-vu has no record, journal is not a module table, and the
  // `budget_foyer` entry has an empty id.
  EXPECT_EQ(deleted, 1u);
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m1"));
  EXPECT_TRUE(store::read_record(*t.store, "budget_foyer", "b1"));
  // m1 and jamais-vu are kept as markers; the other two entries fail the check.
  EXPECT_EQ(store::read_tombstones(*t.store).size(), 2u) << "entries that deleted nothing are merged too";
  auto entry = journal::latest(*t.store, 1).at(0);
  EXPECT_EQ(entry.action, "SYNC_TOMBSTONES");
  EXPECT_EQ(entry.cible, "sync_locale");
  // details carries the number of records deleted.
  EXPECT_EQ(entry.details, "nb=1");

  const auto before = journal::verify(*t.store).total;
  // A marker for an absent record and an empty list both delete nothing, so the journal total
  // stays the same.
  EXPECT_EQ(fiches::apply_tombstones(*t.store, json::array({tomb("menus_repas", "autre")}), "proprietaire"), 0u);
  EXPECT_EQ(fiches::apply_tombstones(*t.store, json::array(), "proprietaire"), 0u);
  EXPECT_EQ(journal::verify(*t.store).total, before) << "no entry when nothing was deleted";
}

TEST_F(Tombstones, ReplaceModuleTablesRefillsOnlyTheListedTables) {
  fiches::save_record(*t.store, "menus_repas", {{"id", "local"}}, "awa");
  fiches::save_record(*t.store, "budget_foyer", {{"id", "garde"}}, "awa");
  fiches::delete_records(*t.store, "menus_repas", {"x"}, "awa");
  const json restored = {{"id", "r1"}, {"version_enregistrement", 7}, {"op_uuid", "op-r1"}, {"est_formation", true}};
  auto result = fiches::replace_module_tables(
      *t.store,
      {{"menus_repas", json::array({restored, {{"id", "r2"}}})}, {"taches_menage", json::array()},
       {"personnel_maison", "pas une liste"}, {"structure", {{"nomOrganisme", "Famille Okemba"}}}},
      "proprietaire");
  // tables counts `menus_repas` and `taches_menage`; `personnel_maison` holds a non-list and is
  // not counted. lignes counts r1 and r2.
  EXPECT_EQ(result.tables, 2u);
  EXPECT_EQ(result.lignes, 2u);
  EXPECT_EQ(result.structure->at("nomOrganisme"), "Famille Okemba");
  EXPECT_EQ(*store::read_record(*t.store, "menus_repas", "r1"), restored) << "system fields kept as they come";
  // A listed table is emptied before refilling, so local is gone. `budget_foyer`, not listed,
  // keeps garde.
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "local"));
  EXPECT_TRUE(store::read_record(*t.store, "budget_foyer", "garde"));
  // One marker remains after the restore.
  EXPECT_EQ(store::read_tombstones(*t.store).size(), 1u);
  EXPECT_EQ(store::read_setting(*t.store, store::KeyValueTable::parametres, "structure")->at("nomOrganisme"),
            "Famille Okemba");
  auto entry = journal::latest(*t.store, 1).at(0);
  EXPECT_EQ(entry.action, "RESTAURATION_SAUVEGARDE");
  EXPECT_EQ(entry.cible, "base_locale");
  EXPECT_EQ(entry.details, "tables=2;lignes=2");

  // One record without an id anywhere: every table stays as it was.
  EXPECT_THROW(fiches::replace_module_tables(
                   *t.store, {{"budget_foyer", json::array()}, {"menus_repas", json::array({{{"nom", "sans id"}}})}},
                   "proprietaire"),
               store::StoreError);
  // The failed restore listed `budget_foyer` with an empty list, yet garde is still there. Nothing
  // of that restore was applied.
  EXPECT_TRUE(store::read_record(*t.store, "budget_foyer", "garde"));
  EXPECT_TRUE(store::read_record(*t.store, "menus_repas", "r1"));
}
