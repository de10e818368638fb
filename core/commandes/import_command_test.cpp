// The batch import command: one request for many new records, each saved and journaled on its own.
#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

constexpr const char* kTable = "menus_repas";

class ImportCommand : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary store, the core gate and an open owner session. The gate is
  // built from `*t.store` in the initializer list, which works only because `t` is declared before
  // `gate` below, so it is constructed first.
  ImportCommand() : gate(commandes::core_gate(*t.store)) {
    // Opening the owner account takes no session, hence the empty last argument. The session it
    // returns is what every `import` call below carries.
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", {{"nomOrganisme", "Famille"}}}}, "");
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
  }
  // `training` goes out as the `formation` argument. It defaults to false, so plain calls create
  // ordinary records.
  commandes::CommandResult import(const json& records, bool training = false) {
    return gate->run("importer_enregistrements", {{"table", kTable}, {"enregistrements", records}, {"formation", training}},
                     session);
  }
  // The journal size is the `total` reported by `journal::verify`, so each check counts entries in
  // the store rather than entries kept by the test.
  std::size_t journal_size() { return journal::verify(*t.store).total; }
  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(ImportCommand, EveryLineBecomesANewRecordWithItsOwnJournalEntry) {
  // The existing record is saved straight through `fiches` rather than the gate. It gives the
  // import lines a real `id` and `op_uuid` to collide with.
  auto existing = fiches::save_record(*t.store, kTable, {{"plat_principal", "Saka-saka"}}, "Maman");
  // `before` already includes the existing record's entry, so later checks compare only what the
  // import added.
  const auto before = journal_size();
  // A file exported and imported back carries no system field, but one written by hand may: the import
  // still creates, never overwrites.
  auto result = import(json::array({{{"plat_principal", "Ndolé"}, {"id", existing["id"]}, {"version_enregistrement", 9}},
                                    {{"plat_principal", "Poulet DG"}, {"est_exemple", true}, {"op_uuid", existing["op_uuid"]}}}));
  ASSERT_TRUE(result.ok) << result.error;
  // On full success the value is exactly `{crees: 2}`, with no `echec` member.
  EXPECT_EQ(result.value, json({{"crees", 2}}));
  auto rows = store::read_records(*t.store, kTable);
  // Three rows means the existing record plus two new ones. The line carrying the existing `id`
  // did not replace that row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(store::read_record(*t.store, kTable, existing["id"])->at("plat_principal"), "Saka-saka");
  for (const auto& row : rows) {
    if (row["id"] == existing["id"]) continue;
    // Sent values are ignored. A version of 9 comes back as 1, `est_exemple` true comes back
    // false, and the copied `op_uuid` is replaced by a new one.
    EXPECT_EQ(row["version_enregistrement"], 1);
    EXPECT_EQ(row["est_exemple"], false);
    EXPECT_NE(row["op_uuid"], existing["op_uuid"]);
  }
  // The two newest entries are the two imported lines, each a `CREATION` by the session's account.
  auto entries = journal::latest(*t.store, 2);
  EXPECT_EQ(journal_size(), before + 2);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.to_json()["action"], "CREATION");
    EXPECT_EQ(entry.to_json()["utilisateur"], "Maman");
  }

  // An empty object is still a valid line. With `formation` set, it lands only in the training
  // selection.
  ASSERT_TRUE(import(json::array({json::object()}), true).ok);
  EXPECT_EQ(store::read_records(*t.store, kTable, store::Selection::formation).size(), 1u);
  EXPECT_EQ(journal_size(), before + 2) << "training records stay out of the journal";
}

TEST_F(ImportCommand, ALineTheStoreRefusesStopsTheImportAndKeepsTheLinesBefore) {
  // The trigger aborts any insert whose `donnees` contains "Refusé", so the store itself refuses
  // the third line.
  testkit::raw_sql(t.file(), std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + kTable +
                                 " WHEN NEW.donnees LIKE '%Refusé%' BEGIN SELECT RAISE(ABORT, 'non'); END");
  auto result = import(json::array({{{"plat_principal", "Ndolé"}}, {{"plat_principal", "Eru"}},
                                    {{"plat_principal", "Refusé"}}, {{"plat_principal", "Poulet DG"}}}));
  // A refused line is not a failed command. The call succeeds and reports the partial outcome in
  // its value.
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value["crees"], 2);
  // Lines are counted from 1, so the third line is reported as `ligne` 3. The fourth line is never
  // attempted, which leaves 2 rows.
  EXPECT_EQ(result.value["echec"]["ligne"], 3);
  EXPECT_EQ(store::read_records(*t.store, kTable).size(), 2u);
  EXPECT_TRUE(journal::verify(*t.store).intacte);
}

TEST_F(ImportCommand, AMalformedRequestWritesNothing) {
  const auto before = journal_size();
  struct Case {
    json args;
    std::string message;
  };
  // Each case must be rejected before any write. The first has a valid line ahead of a string, yet
  // that valid line is not saved either. The others send an object instead of a list, and a table
  // that is not a module table.
  const std::vector<Case> cases = {
      {{{"table", kTable}, {"enregistrements", json::array({{{"plat_principal", "Ndolé"}}, "texte"})}},
       "Argument invalide : chaque enregistrement doit être un objet."},
      {{{"table", kTable}, {"enregistrements", json::object()}}, "Argument invalide : enregistrements doit être une liste."},
      {{{"table", "comptes"}, {"enregistrements", json::array({json::object()})}}, "Table de module inconnue."},
  };
  for (const auto& c : cases) {
    auto result = gate->run("importer_enregistrements", c.args, session);
    EXPECT_FALSE(result.ok) << c.args.dump();
    EXPECT_EQ(result.error, c.message);
  }
  // Both the empty table and the unchanged journal show that validation of the whole request
  // precedes any write.
  EXPECT_TRUE(store::read_records(*t.store, kTable).empty());
  EXPECT_EQ(journal_size(), before);
}
