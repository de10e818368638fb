/*
 * Tests the sample loader and eraser against a temporary store. The first test loads every
 * module's samples, inspects one record's metadata and derived values, and reloads after one
 * deletion. The second erases after one sample has been saved as a real record. The fixture gives
 * each test a fresh TempStore and a total taken over all tables.
 */
#include "core/samples/samples.h"

#include <gtest/gtest.h>

#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"

using namespace domelia;
using nlohmann::json;

namespace {

class Samples : public ::testing::Test {
 protected:
  // Sums the per-table counts, so one expected total covers every module table at once.
  std::int64_t total_records() {
    std::int64_t n = 0;
    for (const auto& [table, count] : store::count_records(*t.store, false)) n += count;
    return n;
  }
  testkit::TempStore t;
};

}  // namespace

// 15 is five modules with three samples each; the second load creates none but still journals
// nb=0.
TEST_F(Samples, LoadCreatesFifteenOnceAndRefillsOnlyWhatIsMissing) {
  EXPECT_EQ(samples::load_samples(*t.store, "awa"), 15u);
  EXPECT_EQ(total_records(), 15);
  auto entry = journal::latest(*t.store, 1).at(0);
  EXPECT_EQ(entry.action, "GENERATION_EXEMPLES");
  EXPECT_EQ(entry.cible, "tous_modules");
  EXPECT_EQ(entry.details, "nb=15");

  auto nanny = *store::read_record(*t.store, "personnel_maison", "ex-module4-2");
  EXPECT_EQ(nanny["op_uuid"], "op-ex-module4-2");
  EXPECT_EQ(nanny["version_enregistrement"], 1);
  EXPECT_EQ(nanny["est_exemple"], true);
  EXPECT_EQ(nanny["est_formation"], false);
  // The instant comes from the test store's clock, and modifie_le equals cree_le because both take
  // that one instant.
  EXPECT_EQ(nanny["cree_le"], "2026-11-24T08:15:30.123Z");
  EXPECT_EQ(nanny["modifie_le"], nanny["cree_le"]);
  EXPECT_EQ(nanny["reste_a_payer"], 30000);
  const auto first_name = nanny["nom_complet"].get<std::string>().substr(0, nanny["nom_complet"].get<std::string>().find(' '));
  EXPECT_EQ(store::read_record(*t.store, "menus_repas", "ex-module2-2")->at("responsable_cuisine"),
            first_name + " (Cuisinière)");
  EXPECT_EQ(store::read_record(*t.store, "provisions_stocks", "ex-module1-1")->at("valeur_stock"), 35000);

  EXPECT_EQ(samples::load_samples(*t.store, "awa"), 0u);
  EXPECT_EQ(journal::latest(*t.store, 1).at(0).details, "nb=0");

  fiches::delete_records(*t.store, "budget_foyer", {"ex-module5-3"}, "awa");
  // Only the deleted sample is missing, so the reload creates exactly one.
  EXPECT_EQ(samples::load_samples(*t.store, "awa"), 1u);
  EXPECT_TRUE(store::read_record(*t.store, "budget_foyer", "ex-module5-3"));
}

TEST_F(Samples, EraseKeepsEditedAndRealRecordsAndLeavesNoTombstone) {
  samples::load_samples(*t.store, "awa");
  // Saving with est_exemple false keeps ex-module3-1 out of the erase: 15 minus 1 gives 14
  // deleted, leaving 2 records (this one and the real one).
  fiches::save_record(*t.store, "taches_menage", {{"id", "ex-module3-1"}, {"est_exemple", false}}, "awa");
  fiches::save_record(*t.store, "taches_menage", {{"designation", "réelle"}}, "awa");
  const auto tombstones_before = store::read_tombstones(*t.store);
  EXPECT_EQ(samples::erase_samples(*t.store, "awa"), 14u);
  EXPECT_EQ(total_records(), 2);
  EXPECT_TRUE(store::read_record(*t.store, "taches_menage", "ex-module3-1"));
  // The erase deletes rows directly, so the tombstone list is unchanged.
  EXPECT_EQ(store::read_tombstones(*t.store), tombstones_before);
  auto entry = journal::latest(*t.store, 1).at(0);
  EXPECT_EQ(entry.action, "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(entry.details, "nb=14");
  // After the erase's journal entry, the journal still passes verify.
  EXPECT_TRUE(journal::verify(*t.store).intacte);
}
