/*
 * Drives a full core gate on a temporary store the way the bridge does, with an owner created in
 * the fixture and its session reused for every call. One test checks that records, counters, the
 * journal, the structure and meta keys round-trip. The other checks that each malformed argument
 * gets its exact French sentence and writes nothing.
 */
#include "core/commandes/gate.h"

#include <gtest/gtest.h>

#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// A store with its owner, unlocked.
class CoreCommands : public ::testing::Test {
 protected:
  // `creer_proprietaire` runs with an empty session, so it is a command that needs none; the
  // session it returns unlocks all later calls.
  CoreCommands() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", {{"nomOrganisme", "Famille"}}}}, "");
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
  }
  // Every call in these tests acts as the owner.
  commandes::CommandResult run(const std::string& name, const json& args) { return gate->run(name, args, session); }
  json ok(const std::string& name, const json& args) {
    auto result = run(name, args);
    EXPECT_TRUE(result.ok) << name << ": " << result.error;
    return result.value;
  }
  // `t` is declared before `gate`, so the store exists when `core_gate` receives it and outlives
  // the gate on destruction.
  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(CoreCommands, RecordsRoundTrip) {
  auto saved = ok("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"plat_principal", "Saka-saka"}}}});
  // A record's first save gives it version 1.
  EXPECT_EQ(saved["version_enregistrement"], 1);
  EXPECT_EQ(ok("lire_enregistrement", {{"table", "menus_repas"}, {"id", saved["id"]}}), saved);
  // A missing id reads as null, not as a failure.
  EXPECT_EQ(ok("lire_enregistrement", {{"table", "menus_repas"}, {"id", "absent"}}), json());
  ok("enregistrer", {{"table", "menus_repas"}, {"enregistrement", json::object()}, {"formation", true}});
  EXPECT_EQ(ok("lire_table", {{"table", "menus_repas"}}).size(), 2u);
  // The training record is kept apart: it shows up only with the `formation` selection.
  EXPECT_EQ(ok("lire_table", {{"table", "menus_repas"}, {"selection", "formation"}}).size(), 1u);
  EXPECT_EQ(ok("compter_enregistrements", json::object())["menus_repas"], 1);
  // Counting with and without `formation` each gives 1 here, the real record and the training one.
  EXPECT_EQ(ok("compter_enregistrements", {{"formation", true}})["menus_repas"], 1);
  EXPECT_EQ(ok("supprimer", {{"table", "menus_repas"}, {"ids", {saved["id"]}}}), 1);
  // Deleting reports how many records went; an empty list gives 0 rather than a failure.
  EXPECT_EQ(ok("supprimer", {{"table", "menus_repas"}, {"ids", json::array()}}), 0);

  EXPECT_EQ(ok("charger_exemples", json::object()), 15);
  EXPECT_EQ(ok("effacer_exemples", json::object()), 15);
  auto entries = ok("journal_recents", {{"n", 2}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["action"], "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(entries[0]["utilisateur"], "Maman");
  // The chain counts every journal entry so far, including the owner's set-up entry.
  EXPECT_EQ(ok("verifier_journal", json::object()),
            (json{{"intacte", true}, {"total", 5}, {"message", "Chaîne SHA-256 intacte (5 entrées)."}}));

  ok("enregistrer_structure", {{"structure", {{"nomOrganisme", "Famille Okemba"}, {"devise", "FCFA"}}}});
  EXPECT_EQ(ok("lire_structure", json::object())["nomOrganisme"], "Famille Okemba");
  EXPECT_EQ(ok("journal_recents", {{"n", 1}})[0]["details"], "Famille Okemba");
  // An unset meta key reads as null.
  EXPECT_EQ(ok("lire_meta", {{"cle", "invitations_equipe"}}), json());
  EXPECT_EQ(ok("lire_meta", {{"cle", "tombstones_sync"}}).size(), 1u);
}

TEST_F(CoreCommands, BadInputGetsAFrenchSentenceAndChangesNothing) {
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"enregistrer", {{"table", "inconnue"}, {"enregistrement", json::object()}}, "Table de module inconnue."},
      {"enregistrer", {{"table", "menus_repas"}, {"enregistrement", json::array()}}, "L'enregistrement doit être un objet."},
      {"enregistrer", {{"table", "menus_repas"}}, "Argument manquant : enregistrement."},
      {"enregistrer", {{"enregistrement", json::object()}}, "Argument manquant : table."},
      {"enregistrer", {{"table", "menus_repas"}, {"enregistrement", json::object()}, {"formation", "oui"}},
       "Argument invalide : formation doit être vrai ou faux."},
      {"supprimer", {{"table", "menus_repas"}, {"ids", "abc"}}, "Argument invalide : ids doit être une liste d'identifiants."},
      {"supprimer", {{"table", "menus_repas"}, {"ids", {1, 2}}}, "Argument invalide : chaque identifiant doit être un texte."},
      {"supprimer", {{"table", "journal"}, {"ids", {"a"}}}, "Table de module inconnue."},
      {"lire_table", {{"table", 4}}, "Argument invalide : table doit être un texte."},
      {"lire_table", {{"table", "menus_repas"}, {"selection", "tout"}},
       "Argument invalide : selection doit valoir toutes, formation ou reelles."},
      {"journal_recents", {{"n", -1}}, "Argument invalide : n doit être un entier entre 0 et 10000."},
      {"journal_recents", {{"n", "5"}}, "Argument invalide : n doit être un entier entre 0 et 10000."},
      {"enregistrer_structure", {{"structure", "x"}}, "Argument invalide : structure doit être un objet."},
      {"lire_meta", {{"cle", "secret"}}, "Clé interne inconnue."},
      {"ecrire_meta", {{"cle", "invitations_equipe"}, {"valeur", json::array()}}, "Commande inconnue : ecrire_meta."},
      {"lire_table", json::array(), "Les arguments de la commande doivent être un objet."},
  };
  for (const auto& [name, args, message] : cases) {
    auto result = run(name, args);
    EXPECT_FALSE(result.ok) << name << " " << args.dump();
    EXPECT_EQ(result.error, message) << name << " " << args.dump();
  }
  // Only the set-up entry remains: no refused call wrote to the journal.
  EXPECT_EQ(ok("verifier_journal", json::object())["total"], 1);  // INITIALISATION only
  EXPECT_EQ(ok("compter_enregistrements", json::object())["menus_repas"], 0);
}
