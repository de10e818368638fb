// The Sync package: export, the merge rule, tombstones, and an import that stands or falls whole.
#include "core/sync/paquet.h"

#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/fiches/fiches.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/sync/conflits.h"
#include "core/sync/test_state.h"

using namespace domelia;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Builds a flat menu record whose date and operation id default to fixed values, so two calls
// differ only in what a case passes; a null version leaves the member out entirely.
ordered_json record(const std::string& id, std::optional<int> version, const std::string& plat,
                    const std::string& modifie = "2026-01-01T00:00:00.000Z", const std::string& op = "op-a") {
  ordered_json r;
  r["id"] = id;
  r["plat_principal"] = plat;
  r["modifie_le"] = modifie;
  r["op_uuid"] = op;
  if (version) r["version_enregistrement"] = *version;
  return r;
}

// A tombstone as a package carries it, with a fixed deletion instant and author.
json tomb(const std::string& table, const std::string& id) {
  return {{"table", table}, {"id", id}, {"deleted_at", "2026-01-01T00:00:00.000Z"}, {"deleted_by", "ailleurs"}};
}

// Wraps tables and tombstones in package text; the import reads only these two members.
std::string package(const json& tables, const json& tombstones = json::array()) {
  return json{{"version_format", 1}, {"tables", tables}, {"tombstones", tombstones}}.dump();
}

class Package : public ::testing::Test {
 protected:
  testkit::TempStore t;
};

}  // namespace

// Each case sets one incoming record against at most one local record and reads which list it fell
// into; "ignore" means none of the three.
TEST(MergeRule, OneCasePerSituation) {
  struct Case {
    const char* name;
    std::optional<ordered_json> local;
    ordered_json incoming;
    const char* expected;  // "ajoute", "remplace", "conflit" or "ignore"
  };
  // The last case blanks date and operation id itself, which `records_differ` does anyway. Its
  // members start with plat_principal and then id, so the ordered dumps differ and it is a
  // conflict. A version on one side only is ignored in both directions.
  const std::vector<Case> cases = {
      {"absent locally", std::nullopt, record("x", 1, "Riz"), "ajoute"},
      {"incoming version higher", record("x", 2, "Riz"), record("x", 3, "Riz sauce"), "remplace"},
      {"higher though changed earlier", record("x", 2, "Riz", "2026-09-01T00:00:00.000Z"),
       record("x", 3, "Riz", "2026-01-01T00:00:00.000Z"), "remplace"},
      {"incoming version lower", record("x", 3, "Riz"), record("x", 2, "Foufou"), "ignore"},
      {"same version, a field differs", record("x", 4, "Riz"), record("x", 4, "Foufou"), "conflit"},
      {"same version, only date and operation differ", record("x", 4, "Riz", "2026-01-01T00:00:00.000Z", "op-a"),
       record("x", 4, "Riz", "2026-05-05T00:00:00.000Z", "op-b"), "ignore"},
      {"both without version, a field differs", record("x", std::nullopt, "Riz"),
       record("x", std::nullopt, "Foufou"), "conflit"},
      {"version missing locally only", record("x", std::nullopt, "Riz"), record("x", 5, "Foufou"), "ignore"},
      {"version missing on the incoming side only", record("x", 5, "Riz"), record("x", std::nullopt, "Foufou"),
       "ignore"},
      {"same version, same members in another order",
       record("x", 1, "Riz"),
       ordered_json::parse(R"({"plat_principal":"Riz","id":"x","modifie_le":"","op_uuid":"","version_enregistrement":1})"),
       "conflit"},
  };
  for (const auto& c : cases) {
    std::map<std::string, ordered_json> local;
    if (c.local) local["x"] = *c.local;
    auto merge = sync::merge_rule(local, ordered_json::array({c.incoming}), "menus_repas");
    const std::string got = !merge.ajoutes.empty()     ? "ajoute"
                            : !merge.remplaces.empty() ? "remplace"
                            : !merge.conflits.empty()  ? "conflit"
                                                       : "ignore";
    EXPECT_EQ(got, c.expected) << c.name;
    // A conflict must keep both sides exactly as given: local from the map and distant from the
    // package.
    if (!merge.conflits.empty()) {
      EXPECT_EQ(merge.conflits[0].local, *c.local) << c.name;
      EXPECT_EQ(merge.conflits[0].distant, c.incoming) << c.name;
      EXPECT_EQ(merge.conflits[0].to_json()["source"], "paquet");
    }
  }
}

// Saves one real menu, one training menu and one budget record that is then deleted, so the export
// holds one menu row and one tombstone.
TEST_F(Package, ExportLeavesTrainingOutCarriesTombstonesAndImportsOnAnotherStore) {
  auto kept = fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Ndolé"}}, "maman");
  fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Exercice"}}, "maman", true);
  auto gone = fiches::save_record(*t.store, "budget_foyer", {{"reference_mvt", "MVT-1"}}, "maman");
  fiches::delete_records(*t.store, "budget_foyer", {gone["id"].get<std::string>()}, "maman");

  auto exported = sync::export_package(*t.store);
  // The expected name comes from the test store's clock in milliseconds.
  EXPECT_EQ(exported.fichier.nom_fichier, "sync-dml-1795508130123.json");
  EXPECT_EQ(exported.suppressions, 1u);
  auto parsed = ordered_json::parse(exported.fichier.contenu);
  std::vector<std::string> members, tables;
  for (const auto& [k, v] : parsed.items()) members.push_back(k);
  for (const auto& [k, v] : parsed["tables"].items()) tables.push_back(k);
  // The ordered object fixes member order: header fields, then tables in catalogue order, then
  // tombstones.
  EXPECT_EQ(members, (std::vector<std::string>{"version_format", "appareil_emetteur", "genere_le", "tables", "tombstones"}));
  EXPECT_EQ(tables, (std::vector<std::string>{"provisions_stocks", "menus_repas", "taches_menage", "personnel_maison",
                                              "budget_foyer"}));
  ASSERT_EQ(parsed["tables"]["menus_repas"].size(), 1u);
  EXPECT_EQ(parsed["tables"]["menus_repas"][0]["plat_principal"], "Ndolé");
  // A second export finds the device name at the same offset, which shows the name stored on the
  // first export is reused.
  EXPECT_EQ(sync::export_package(*t.store).fichier.contenu.find("\"appareil_emetteur\": \"" +
                                                                 parsed["appareil_emetteur"].get<std::string>()),
            exported.fichier.contenu.find("\"appareil_emetteur\""));

  testkit::TempStore other;
  // The fresh store has none of the records, so the menu is added and the tombstone list copied.
  // The test expects 0 deleted, since the budget record never existed there.
  auto imported = sync::import_package(*other.store, exported.fichier.contenu, "papa");
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(imported.value.message(), "Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
  EXPECT_EQ(store::read_record(*other.store, "menus_repas", kept["id"].get<std::string>()), kept);
  EXPECT_EQ(store::read_tombstones(*other.store), store::read_tombstones(*t.store));
  // A second import finds everything already there.
  EXPECT_EQ(sync::import_package(*other.store, exported.fichier.contenu, "papa").value.message(),
            "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
}

// 2500 task tombstones for records that never existed, then two for real menus: 2502 in all.
TEST_F(Package, TombstonesRunFirstAndKeepTheLastTwoThousand) {
  json tombstones = json::array();
  for (int i = 0; i < 2500; ++i) tombstones.push_back(tomb("taches_menage", "t" + std::to_string(i)));
  auto there = fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Poulet DG"}}, "maman");
  auto doomed = fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Mafé"}}, "maman");
  const std::string id = there["id"];
  tombstones.push_back(tomb("menus_repas", id));
  tombstones.push_back(tomb("menus_repas", doomed["id"]));
  // The package deletes `there` and brings it back; `doomed` only goes.
  auto imported = sync::import_package(*t.store, package({{"menus_repas", json::array({there})}}, tombstones), "papa");
  ASSERT_TRUE(imported.ok) << imported.error;
  // Only the two menus existed, so 2 are deleted. `there` then comes back from the tables as
  // added, not replaced, because the tombstones ran first.
  EXPECT_EQ(imported.value.supprimes, 2u);
  EXPECT_EQ(imported.value.ajoutes, 1u);
  EXPECT_EQ(store::read_record(*t.store, "menus_repas", id), there);
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", doomed["id"].get<std::string>()));
  auto kept = store::read_tombstones(*t.store);
  // Of 2502 tombstones the first 502 are dropped, so the list starts at t502 and ends with the
  // last one pushed.
  ASSERT_EQ(kept.size(), 2000u);
  EXPECT_EQ(kept[0]["id"], "t502");
  EXPECT_EQ(kept[1999]["id"], doomed["id"]);
}

TEST_F(Package, ImportFailingAnywhereChangesNothing) {
  auto mine = fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Attiéké"}}, "maman");
  const std::string id = mine["id"];
  // Taken before any attempt and compared once at the end, after the storage failure.
  const auto before = testkit::store_state(*t.store);
  const json tombstones = json::array({tomb("menus_repas", id)});
  const json fine = {{"provisions_stocks", json::array({{{"id", "p1"}, {"designation", "Sel"}}})}};
  // Each text breaks one rule: not JSON, not an object, tables as a list, a table as an object, a
  // row that is not an object, a row without id, tombstones as an object, and no tables member.
  // Most also carry a tombstone for the saved menu, so a partial write would show.
  for (const std::string& text :
       {std::string("pas du JSON"), std::string("[]"), package(json::array(), tombstones),
        package({{"menus_repas", json::object()}}, tombstones), package({{"menus_repas", json::array({1})}}, tombstones),
        package({{"menus_repas", json::array({{{"plat_principal", "sans id"}}})}}, tombstones),
        package(fine, json::object()), std::string(R"({"application":"com.tavrim.domelia","exporte_le":"x"})")}) {
    auto imported = sync::import_package(*t.store, text, "papa");
    EXPECT_FALSE(imported.ok) << text;
    EXPECT_EQ(imported.error, sync::kPackageRefused);
  }
  // A storage failure in the last table, after the tombstones and the first tables were written.
  testkit::raw_sql(t.file(), "CREATE TRIGGER refus BEFORE INSERT ON budget_foyer BEGIN SELECT RAISE(ABORT, 'plein'); END");
  auto imported = sync::import_package(
      *t.store, package({{"provisions_stocks", fine["provisions_stocks"]}, {"budget_foyer", json::array({{{"id", "b1"}}})}},
                        tombstones),
      "papa");
  EXPECT_EQ(imported.error, sync::kPackageRefused);
  // The store is identical to before: both the tombstone that removed the menu and the provisions
  // row were rolled back.
  EXPECT_EQ(testkit::store_state(*t.store), before);
}

TEST_F(Package, ResolvingStoresAVersionAboveBothAndTheOtherSideTakesItWithoutConflict) {
  auto gate = commandes::core_gate(*t.store);
  // The gate commands need an owner session, whose token is read from the reply.
  auto owner = gate->run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "246810"}, {"structure", json::object()}}, "");
  ASSERT_TRUE(owner.ok) << owner.error;
  const std::string session = owner.value["session"];
  // Two installations changed the same version-4 record.
  json mine = json(record("r1", 4, "Riz au gras"));
  json theirs = json(record("r1", 4, "Riz sauce arachide"));
  json other_mine = json(record("r2", 4, "Alloco"));
  json other_theirs = json(record("r2", 4, "Alloco piment"));
  // Put straight into the table so they keep version 4, the fixed date and op-a.
  t.store->write([&](store::Database& db) {
    store::put_row(db, store::module_for_table("menus_repas"), mine);
    store::put_row(db, store::module_for_table("menus_repas"), other_mine);
  });
  // Same ids and version but a different dish, so both come back as conflicts, in package order
  // with r1 first.
  auto imported = gate->run("importer_paquet_sync", {{"contenu", package({{"menus_repas", {theirs, other_theirs}}})}}, session);
  ASSERT_TRUE(imported.ok) << imported.error;
  ASSERT_EQ(imported.value["conflits"].size(), 2u);
  EXPECT_EQ(imported.value["conflits"][0]["distant"], theirs);

  // Any choice other than local or distant is refused before the pending list is touched.
  auto refused = gate->run("resoudre_conflit", {{"table", "menus_repas"}, {"id", "r1"}, {"choix", "les deux"}}, session);
  EXPECT_FALSE(refused.ok);
  auto local = gate->run("resoudre_conflit", {{"table", "menus_repas"}, {"id", "r1"}, {"choix", "local"}}, session);
  ASSERT_TRUE(local.ok) << local.error;
  EXPECT_EQ(local.value["message"], "Conflit résolu sur r1 (version locale conservée).");
  auto stored = *store::read_record(*t.store, "menus_repas", "r1");
  // Both sides were version 4, so the stored one is 5. The dish is the local one, with a new
  // op_uuid and the store clock's instant as modifie_le.
  EXPECT_EQ(stored["version_enregistrement"], 5);
  EXPECT_EQ(stored["plat_principal"], "Riz au gras");
  EXPECT_NE(stored["op_uuid"], "op-a");
  EXPECT_EQ(stored["modifie_le"], "2026-11-24T08:15:30.123Z");
  EXPECT_EQ(journal::latest(*t.store, 1)[0].action, "CONFLIT_RESOLU_LOCAL");
  EXPECT_EQ(journal::latest(*t.store, 1)[0].cible, "menus_repas:r1");
  EXPECT_EQ(journal::latest(*t.store, 1)[0].details, "version=5");
  // Once resolved it is no longer pending.
  EXPECT_FALSE(gate->run("resoudre_conflit", {{"table", "menus_repas"}, {"id", "r1"}, {"choix", "local"}}, session).ok);

  // r2 stayed pending after r1 was resolved, since each entry is keyed by table and id.
  auto distant = gate->run("resoudre_conflit", {{"table", "menus_repas"}, {"id", "r2"}, {"choix", "distant"}}, session);
  ASSERT_TRUE(distant.ok) << distant.error;
  EXPECT_EQ(distant.value["message"], "Conflit résolu sur r2 (version distante appliquée).");
  EXPECT_EQ(store::read_record(*t.store, "menus_repas", "r2")->at("plat_principal"), "Alloco piment");
  EXPECT_EQ(journal::latest(*t.store, 1)[0].action, "CONFLIT_RESOLU_DISTANT");

  // The other installation still holds version 4: it takes version 5 as a replacement.
  testkit::TempStore other;
  // The other installation holds only its version-4 r1. Importing this store's export replaces r1
  // with version 5 and adds r2, which it never had, with no conflict.
  other.store->write([&](store::Database& db) { store::put_row(db, store::module_for_table("menus_repas"), theirs); });
  auto back = sync::import_package(*other.store, sync::export_package(*t.store).fichier.contenu, "papa");
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.value.remplaces, 1u);
  EXPECT_TRUE(back.value.conflits.empty());
  // The whole stored record arrives unchanged, new op_uuid and date included.
  EXPECT_EQ(store::read_record(*other.store, "menus_repas", "r1"), stored);
}
