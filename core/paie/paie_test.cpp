// Staff payments written by the core: the line and its budget spending in one transaction, journalled,
// replay-safe, refused whole on bad input, and carried by backups and Sync packages.
#include "core/paie/paie.h"

#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/sync/paquet.h"
#include "core/sync/sauvegarde.h"

using namespace domelia;
using nlohmann::json;

namespace {

// Fixture shared by every test: a temporary store, the core gate over it, an owner session and one
// staff record. Each test starts with no payment line and an empty budget table.
class Pay : public ::testing::Test {
 protected:
  // The owner is created through the gate to obtain a session allowed to write. The staff record
  // is saved straight through fiches with its own pay fields, which later checks show payments
  // leave untouched.
  Pay() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", {{"nomOrganisme", "Famille"}}}}, "");
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
    mireille = fiches::save_record(*t.store, "personnel_maison",
                                  {{"code_agent", "PER-001"}, {"nom_complet", "Mireille Nganga"}, {"date_paie", "28/11/2026"},
                                   {"quantite", 1}, {"prix_unitaire", 85000}, {"montant_verse", 85000}, {"statut", "Payé"}},
                                  "Maman");
  }
  commandes::CommandResult payer(json args) {
    // Tests name personnel_id only to point at another record; otherwise the fixture's record is
    // paid.
    if (!args.contains("personnel_id")) args["personnel_id"] = mireille["id"];
    return gate->run("enregistrer_paiement", args, session);
  }
  // Taken from the journal's verification total, so a count that does not move shows nothing was
  // journalled.
  std::size_t journal_size() { return journal::verify(*t.store).total; }
  std::vector<json> budget() { return store::read_records(*t.store, "budget_foyer"); }
  json staff() { return *store::read_record(*t.store, "personnel_maison", mireille["id"]); }

  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
  json mireille;
};

// A fixed op_uuid makes the spending id predictable: the tests expect "paie-" followed by it, here
// "paie-op-avance-1". Sending these same arguments again must be recognised as a replay.
const json kAvance = {{"montant", 30000}, {"date", "14/12/2026"}, {"mode", "M-Pesa"}, {"avance", true},
                      {"ajouter_budget", true}, {"op_uuid", "op-avance-1"}};

}  // namespace

TEST_F(Pay, PaymentAndItsBudgetSpendingArriveTogetherJournalledOnce) {
  const auto before = journal_size();
  const auto writes = t.store->write_count();
  auto r = payer(kAvance);
  ASSERT_TRUE(r.ok) << r.error;
  // write_count moves by exactly one, so the line, the spending and the journal entries share a
  // single store write.
  EXPECT_EQ(t.store->write_count(), writes + 1) << "one transaction";
  EXPECT_FALSE(r.value["rejoue"].get<bool>());

  auto lignes = staff()["paiements"];
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0]["date"], "14/12/2026");
  EXPECT_EQ(lignes[0]["montant"], 30000);
  EXPECT_EQ(lignes[0]["mode"], "M-Pesa");
  EXPECT_EQ(lignes[0]["avance"], true);
  EXPECT_EQ(lignes[0]["budget_id"], "paie-op-avance-1");
  // The record's own pay fields are untouched: existing screens read them as before.
  EXPECT_EQ(staff()["montant_verse"], 85000);
  EXPECT_EQ(staff()["date_paie"], "28/11/2026");

  auto depenses = budget();
  ASSERT_EQ(depenses.size(), 1u);
  EXPECT_EQ(depenses[0]["id"], "paie-op-avance-1");
  EXPECT_EQ(depenses[0]["type_mouvement"], "Sortie");
  EXPECT_EQ(depenses[0]["categorie_foyer"], "Salaires maison");
  EXPECT_EQ(depenses[0]["montant_mvt"], 30000);
  EXPECT_EQ(depenses[0]["date_mvt"], "14/12/2026");
  EXPECT_EQ(depenses[0]["mode_paiement"], "M-Pesa");
  EXPECT_EQ(depenses[0]["statut"], "Payé");
  // Built from the advance flag, the staff member's full name and the month of 14/12/2026, which
  // gives "Décembre 2026".
  EXPECT_EQ(depenses[0]["designation"], "Avance sur salaire — Mireille Nganga — Décembre 2026");

  // The staff change, the spending's creation and the payment itself.
  ASSERT_EQ(journal_size(), before + 3);
  // Of the three newest entries, the payment entry is expected first. Its details are key=value
  // pairs separated by semicolons, with the advance flag written as 1.
  auto entries = journal::latest(*t.store, 3);
  EXPECT_EQ(entries[0].to_json()["action"], "PAIEMENT_SALAIRE");
  EXPECT_EQ(entries[0].to_json()["utilisateur"], "Maman");
  EXPECT_EQ(entries[0].to_json()["details"], "montant=30000;date=14/12/2026;avance=1;budget=paie-op-avance-1");
  EXPECT_TRUE(journal::verify(*t.store).intacte);
}

TEST_F(Pay, ReplayedOperationAddsNoSecondLineNoSecondSpendingNoJournal) {
  ASSERT_TRUE(payer(kAvance).ok);
  auto second = payer({{"montant", 55000}, {"date", "28/12/2026"}, {"mode", "Espèces"}, {"op_uuid", "op-solde"}});
  ASSERT_TRUE(second.ok) << second.error;
  const auto before = journal_size();
  // Read after both real payments, so a replay that bumped the record version would show.
  const auto version = staff()["version_enregistrement"];
  json autre_montant = kAvance;
  autre_montant["montant"] = 999;
  // The second replay keeps the same op_uuid but another amount. It is still a replay and returns
  // the spending stored the first time, 30000, not 999.
  for (const json& again : {kAvance, autre_montant}) {
    auto r = payer(again);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value["rejoue"].get<bool>());
    EXPECT_EQ(r.value["budget"]["montant_mvt"], 30000);
  }
  EXPECT_EQ(staff()["paiements"].size(), 2u);
  EXPECT_EQ(staff()["version_enregistrement"], version);
  EXPECT_EQ(budget().size(), 2u);
  EXPECT_EQ(journal_size(), before);
}

TEST_F(Pay, WithoutBudgetOnlyTheLineIsKept) {
  // No op_uuid is passed, so one is made: the line still gets a non-empty id while its budget_id
  // stays null.
  auto r = payer({{"montant", 85000}, {"date", "31/12/2026"}, {"mode", "Wave"}, {"ajouter_budget", false}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.value["budget"].is_null());
  EXPECT_TRUE(staff()["paiements"][0]["budget_id"].is_null());
  EXPECT_FALSE(staff()["paiements"][0]["id"].get<std::string>().empty());
  EXPECT_TRUE(budget().empty());
}

TEST_F(Pay, BadInputIsRefusedWithASentenceAndChangesNothing) {
  // Each case must fail with exactly its sentence. They cover a zero, negative or textual amount,
  // 29/02/2026 (2026 is not a leap year), an ISO date, a blank mode, a non-boolean flag, an
  // unknown record, and a real record paid with formation set.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"montant", 0}, {"date", "14/12/2026"}, {"mode", "Wave"}}, "Le montant du paiement doit être un nombre supérieur à 0."},
      {{{"montant", -5}, {"date", "14/12/2026"}, {"mode", "Wave"}}, "Le montant du paiement doit être un nombre supérieur à 0."},
      {{{"montant", "30000"}, {"date", "14/12/2026"}, {"mode", "Wave"}}, "Le montant du paiement doit être un nombre supérieur à 0."},
      {{{"montant", 1000}, {"date", "29/02/2026"}, {"mode", "Wave"}}, "La date du paiement doit être une date réelle au format JJ/MM/AAAA."},
      {{{"montant", 1000}, {"date", "2026-12-14"}, {"mode", "Wave"}}, "La date du paiement doit être une date réelle au format JJ/MM/AAAA."},
      {{{"montant", 1000}, {"date", "14/12/2026"}, {"mode", "  "}}, "Choisissez le mode de paiement (60 caractères au plus)."},
      {{{"montant", 1000}, {"date", "14/12/2026"}, {"mode", "Wave"}, {"avance", "oui"}},
       "Argument invalide : avance et ajouter_budget doivent valoir true ou false."},
      {{{"personnel_id", "absent"}, {"montant", 1000}, {"date", "14/12/2026"}, {"mode", "Wave"}},
       "Fiche du personnel introuvable : le paiement n'a pas été enregistré."},
      // A real record is not paid from training mode (it would turn into a practice record).
      {{{"montant", 1000}, {"date", "14/12/2026"}, {"mode", "Wave"}, {"formation", true}},
       "Fiche du personnel introuvable : le paiement n'a pas été enregistré."},
  };
  const auto before = journal_size();
  const auto writes = t.store->write_count();
  for (const auto& [args, message] : cases) {
    auto r = payer(args);
    EXPECT_FALSE(r.ok) << args.dump();
    EXPECT_EQ(r.error, message) << args.dump();
  }
  // An unchanged write count after every case shows that no refused payment completed a store
  // write.
  EXPECT_EQ(t.store->write_count(), writes);
  EXPECT_EQ(journal_size(), before);
  EXPECT_FALSE(staff().contains("paiements"));
  EXPECT_TRUE(budget().empty());
}

TEST_F(Pay, AReaderMayNotPay) {
  // An empty session is refused with verrouille set, not only with an error.
  auto refused = gate->run("enregistrer_paiement", kAvance, "");
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.verrouille);
}

TEST_F(Pay, BackupAndSyncPackageCarryTheLinesAndTheSpending) {
  ASSERT_TRUE(payer(kAvance).ok);
  // The backup is protected by this passphrase, and the same one is needed to restore it.
  auto backup = sync::export_backup(*t.store, "baobab du quartier");
  ASSERT_TRUE(backup.ok) << backup.error;
  auto package = sync::export_package(*t.store);

  testkit::TempStore restored;
  auto counts = sync::restore_backup(*restored.store, backup.value.contenu, "baobab du quartier", "Maman");
  ASSERT_TRUE(counts.ok) << counts.error;
  testkit::TempStore peer;
  auto imported = sync::import_package(*peer.store, package.fichier.contenu, "Papa");
  ASSERT_TRUE(imported.ok) << imported.error;

  // The restored store and the peer that imported the package must both hold the source's payment
  // lines and the spending under its predictable id.
  for (auto* other : {&restored, &peer}) {
    auto record = store::read_record(*other->store, "personnel_maison", mireille["id"]);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["paiements"], staff()["paiements"]);
    auto spending = store::read_record(*other->store, "budget_foyer", "paie-op-avance-1");
    ASSERT_TRUE(spending);
    EXPECT_EQ((*spending)["montant_mvt"], 30000);
  }
}
