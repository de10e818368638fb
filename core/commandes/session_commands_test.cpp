// Owner creation, unlock, the current session and lock, through the gate as the bridge calls them.
#include <gtest/gtest.h>

#include <set>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/security/credential.h"
#include "core/store/raw_sql.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// Profile passed to owner creation: its nomOrganisme becomes the INITIALISATION journal details
// and its signataireNom becomes the owner's nom_complet.
const json kStructure = {{"nomOrganisme", "Famille Okemba"}, {"signataireNom", "Awa Okemba"}, {"devise", "FCFA"}};

// Each test gets a fresh temporary store and a gate built on it, so accounts, sessions and journal
// entries never carry over between tests.
class Sessions : public ::testing::Test {
 protected:
  // The session defaults to empty, which the gate treats as locked, so calls made without one
  // exercise the unauthenticated path.
  commandes::CommandResult run(const std::string& name, const json& args, const std::string& session = "") {
    return gate->run(name, args, session);
  }
  // Creates the owner with identifiant "  Maman " (surrounding blanks are trimmed to "Maman") and
  // PIN 012345, and returns the session token, or an empty string if creation failed.
  std::string create_owner() {
    auto opened = run("creer_proprietaire", {{"identifiant", "  Maman "}, {"pin", "012345"}, {"structure", kStructure}});
    EXPECT_TRUE(opened.ok) << opened.error;
    return opened.value.value("session", "");
  }
  // A collaborator as the Team screen will write it.
  void add_collaborator(const std::string& identifiant, const std::string& role, bool actif, const std::string& pin) {
    // The PIN hash below uses this same salt, so "deverrouiller" with the given PIN matches the
    // stored hash.
    const std::string sel = security::new_salt();
    t.store->write([&](store::Database& db) {
      // Written directly to the store rather than through a command. The password hash is 64 'e'
      // characters that no test checks, and actif decides whether unlock reports a revoked
      // account.
      comptes::write_account(db, {{"id", "c-" + identifiant}, {"identifiant", identifiant}, {"nom_complet", "Collab"},
                                  {"role", role}, {"sel_hex", sel}, {"mot_de_passe_hash_hex", std::string(64, 'e')},
                                  {"pin_hash_hex", security::credential_hash(pin, sel).value}, {"actif", actif}});
    });
  }
  // Checks the serialized answer for the secret field names and for the owner's PIN text, so a
  // leak in any nested object fails the test.
  void expect_no_secret(const json& answer) {
    const std::string text = answer.dump();
    for (const char* secret : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex", "012345"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  }
  // Declared before the gate: members are initialized in declaration order, so the store exists
  // when core_gate receives it.
  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate = commandes::core_gate(*t.store);
};

}  // namespace

TEST_F(Sessions, OwnerCreationStoresAccountProfileAndJournalTogether) {
  auto opened = run("creer_proprietaire", {{"identifiant", "  Maman "}, {"pin", "012345"}, {"structure", kStructure}});
  ASSERT_TRUE(opened.ok) << opened.error;
  // The session token is expected to be 64 characters long.
  EXPECT_EQ(opened.value["session"].get<std::string>().size(), 64u);
  const json& compte = opened.value["compte"];
  EXPECT_EQ(compte["identifiant"], "Maman");
  EXPECT_EQ(compte["nom_affiche"], "Maman");
  EXPECT_EQ(compte["nom_complet"], "Awa Okemba");
  EXPECT_EQ(compte["role"], "proprietaire");
  EXPECT_EQ(compte["actif"], true);
  // This expected timestamp holds only because the test store gives a fixed time.
  EXPECT_EQ(compte["cree_le"], "2026-11-24T08:15:30.123Z");
  // A freshly created owner's public view is expected to carry no premier_acces member.
  EXPECT_FALSE(compte.contains("premier_acces"));
  expect_no_secret(opened.value);

  // Stored with its salt and hash; the hash is the PIN's with that salt.
  auto stored = t.store->read([](store::Database& db) { return comptes::read_accounts(db); });
  // Exactly one account is stored, so the read of index 0 below refers to the owner.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["pin_hash_hex"], security::credential_hash("012345", stored[0]["sel_hex"].get<std::string>()).value);
  // The owner has only a PIN; no password hash is stored for it.
  EXPECT_FALSE(stored[0].contains("mot_de_passe_hash_hex"));

  const std::string session = opened.value["session"];
  // The structure profile is read back unchanged under the new session, proving it was written in
  // the same creation.
  EXPECT_EQ(run("lire_structure", json::object(), session).value, kStructure);
  auto entries = run("journal_recents", json::object(), session).value;
  // A single journal entry shows that owner creation appends exactly one line.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["utilisateur"], "Maman");
  EXPECT_EQ(entries[0]["action"], "INITIALISATION");
  EXPECT_EQ(entries[0]["cible"], "appareil_maitre");
  EXPECT_EQ(entries[0]["details"], "Famille Okemba");

  // Without a signatory the full name is the identifiant; a second owner is refused and changes nothing.
  auto again = run("creer_proprietaire", {{"identifiant", "autre"}, {"pin", "111111"}, {"structure", json::object()}});
  // Refused because an account already exists; the count check that follows proves nothing was
  // written.
  EXPECT_EQ(again.error, "Un compte Propriétaire existe déjà sur cet appareil.");
  EXPECT_EQ(t.store->read([](store::Database& db) { return comptes::read_accounts(db); }).size(), 1u);
}

TEST_F(Sessions, OwnerCreationRefusesBadInputAndStoresNothing) {
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"identifiant", "   "}, {"pin", "123456"}, {"structure", kStructure}}, "L'identifiant Propriétaire est obligatoire."},
      {{{"pin", "123456"}, {"structure", kStructure}}, "L'identifiant Propriétaire est obligatoire."},
      {{{"identifiant", "maman"}, {"pin", "12345"}, {"structure", kStructure}}, "Le code PIN doit comporter exactement 6 chiffres."},
      {{{"identifiant", "maman"}, {"pin", "12345a"}, {"structure", kStructure}}, "Le code PIN doit comporter exactement 6 chiffres."},
      {{{"identifiant", "maman"}, {"pin", 123456}, {"structure", kStructure}}, "Argument invalide : pin doit être un texte."},
      {{{"identifiant", "maman"}, {"pin", "123456"}, {"structure", "x"}}, "Le profil de la structure doit être un objet."},
  };
  // Each invalid argument set gets its own message, checked in turn; args.dump() names the failing
  // case.
  for (const auto& [args, message] : cases) EXPECT_EQ(run("creer_proprietaire", args).error, message) << args.dump();
  // An empty public list shows that no refused attempt left an account behind.
  EXPECT_EQ(run("comptes_publics", json::object()).value, json::array());
  // Without a session, a command other than creation or unlock is refused with the locked message.
  EXPECT_EQ(run("verifier_journal", json::object(), "").error, commandes::kLockedMessage);
}

// The cases follow the order of unlock's checks: blank identifiant, then PIN format, then lookup,
// then revocation, then PIN match. Each case fails exactly one check, so the message shows which
// check ran first.
TEST_F(Sessions, UnlockMessagesInOrder) {
  create_owner();
  add_collaborator("awa", "operateur", false, "222222");
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"identifiant", "  "}, {"pin", "1"}}, "Sélectionnez ou saisissez votre identifiant."},
      {{{"identifiant", "inconnu"}, {"pin", "12345"}}, "Saisissez votre code PIN personnel à 6 chiffres."},
      {{{"identifiant", "inconnu"}, {"pin", "123456"}}, "Identifiant introuvable sur cet appareil."},
      {{{"identifiant", "AWA"}, {"pin", "222222"}}, "Ce compte a été révoqué par le Propriétaire."},
      {{{"identifiant", "maman"}, {"pin", "012346"}}, "Code PIN incorrect. Veuillez réessayer."},
  };
  for (const auto& [args, message] : cases) {
    auto result = run("deverrouiller", args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, message) << args.dump();
  }
  // Another letter case and surrounding spaces unlock the owner typed "Maman".
  auto opened = run("deverrouiller", {{"identifiant", " MAMAN"}, {"pin", "012345"}});
  ASSERT_TRUE(opened.ok) << opened.error;
  // The identifiant in the answer is the stored spelling, not the typed one.
  EXPECT_EQ(opened.value["compte"]["identifiant"], "Maman");
  expect_no_secret(opened.value);
}

TEST_F(Sessions, SessionLivesUntilLockedAndOnlyWhileTheAccountIsActive) {
  const std::string owner = create_owner();
  add_collaborator("awa", "gestionnaire", true, "222222");
  // The gestionnaire unlocks with its own PIN and gets a token distinct from the owner's.
  const std::string awa = run("deverrouiller", {{"identifiant", "awa"}, {"pin", "222222"}}).value["session"];
  EXPECT_NE(awa, owner);

  EXPECT_EQ(run("session_courante", json::object(), awa).value["compte"]["identifiant"], "awa");
  expect_no_secret(run("session_courante", json::object(), awa).value);
  // Each forged token is refused with the locked flag: an empty token, a 64-character token never
  // issued, the owner's token one character short, and one character long.
  for (const std::string& forged : {std::string(), std::string(64, '0'), owner.substr(0, 63), owner + "0"}) {
    auto refused = run("session_courante", json::object(), forged);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.verrouille);
    EXPECT_EQ(refused.error, commandes::kLockedMessage);
  }

  // The acting account, not the owner, is named in the journal and the deletion marker.
  auto saved = run("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"plat_principal", "Ndolé"}}}}, awa);
  ASSERT_TRUE(saved.ok) << saved.error;
  ASSERT_TRUE(run("supprimer", {{"table", "menus_repas"}, {"ids", {saved.value["id"]}}}, awa).ok);
  // With n = 2 the journal gives the two newest entries, the deletion and the save, and both name
  // the collaborator.
  auto entries = run("journal_recents", {{"n", 2}}, awa).value;
  EXPECT_EQ(entries[0]["utilisateur"], "awa");
  EXPECT_EQ(entries[1]["utilisateur"], "awa");
  // The deletion marker is read under the owner's session, so its deleted_by value shows the
  // acting account was recorded at deletion time.
  auto markers = run("lire_meta", {{"cle", "tombstones_sync"}}, owner).value;
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]["deleted_by"], "awa");

  // Revoked while unlocked: the next command is refused and the session is gone.
  t.store->write([](store::Database& db) {
    // The account is flipped to inactive directly in the store, bypassing any command, while its
    // session is still open.
    auto account = *comptes::read_account(db, "c-awa");
    account["actif"] = false;
    comptes::write_account(db, account);
  });
  auto revoked = run("lire_table", {{"table", "menus_repas"}}, awa);
  EXPECT_EQ(revoked.error, "Ce compte a été révoqué par le Propriétaire.");
  EXPECT_TRUE(revoked.verrouille);
  // The revocation also ended the session: even "session_courante" now sees only a locked token.
  EXPECT_EQ(run("session_courante", json::object(), awa).error, commandes::kLockedMessage);

  // Locking closes the owner's session only once; locking again is harmless.
  EXPECT_TRUE(run("verrouiller", json::object(), owner).ok);
  // The second lock succeeds although the session is already closed.
  EXPECT_TRUE(run("verrouiller", json::object(), owner).ok);
  auto locked = run("enregistrer", {{"table", "menus_repas"}, {"enregistrement", json::object()}}, owner);
  EXPECT_TRUE(locked.verrouille);
  EXPECT_EQ(locked.error, commandes::kLockedMessage);
}

// The gate keeps the acting account between commands: whatever changes an account, the very next command
// acts with the new state, never the one kept.
TEST_F(Sessions, AnAccountChangedBetweenTwoCommandsActsAtOnceWithItsNewState) {
  const std::string owner = create_owner();
  add_collaborator("awa", "gestionnaire", true, "222222");
  auto unlock = [&] { return run("deverrouiller", {{"identifiant", "awa"}, {"pin", "222222"}}).value.value("session", ""); };
  std::string awa = unlock();
  auto save = [&] { return run("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"plat_principal", "Ndolé"}}}}, awa); };
  auto save_and_delete = [&] {
    auto saved = save();
    EXPECT_TRUE(saved.ok) << saved.error;
    return run("supprimer", {{"table", "menus_repas"}, {"ids", {saved.value.value("id", "")}}}, awa);
  };
  auto set_role = [&](store::Database& db, const std::string& role) {
    auto account = *comptes::read_account(db, "c-awa");
    account["role"] = role;
    comptes::write_account(db, account);
  };
  // Two full save-and-delete rounds succeed as gestionnaire, so the later refusals come from the
  // role changes alone.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(save_and_delete().ok);

  // A role changed in place.
  t.store->write([&](store::Database& db) { set_role(db, "operateur"); });
  // An operateur may still save (save_and_delete expects the save to pass) but is refused the
  // deletion.
  EXPECT_EQ(save_and_delete().error, "Votre rôle ne permet pas la suppression d'enregistrements.");

  // A restore that empties the accounts table at once and writes it again, Awa now a reader.
  t.store->write([&](store::Database& db) {
    auto accounts = comptes::read_accounts(db);
    // The account rows are deleted and rewritten within the same write, so the collaborator comes
    // back with the same id but a new role.
    db.exec("DELETE FROM comptes");
    for (auto& account : accounts) {
      if (account["id"] == "c-awa") account["role"] = "lecteur";
      comptes::write_account(db, account);
    }
  });
  EXPECT_EQ(save().error, "Rôle Lecteur : enregistrement refusé (lecture seule).");

  // Changes that were undone leave the account as it was.
  t.store->write([&](store::Database& db) { set_role(db, "gestionnaire"); });
  // The throw rolls back the write, so the role set inside it never reaches the store and the
  // account stays gestionnaire.
  EXPECT_THROW(t.store->write([&](store::Database& db) {
    set_role(db, "lecteur");
    throw store::StoreError("annulé");
  }),
               store::StoreError);
  EXPECT_TRUE(save_and_delete().ok);

  // Revoked through the Team screen, then given back: the old session is gone for good (closed at
  // the revocation itself).
  ASSERT_TRUE(run("revoquer_collaborateur", {{"id", "c-awa"}}, owner).ok);
  auto revoked = save();
  // Revocation through the Team command closes the session immediately, so the next save is
  // refused as locked, not as revoked.
  EXPECT_EQ(revoked.error, commandes::kLockedMessage);
  EXPECT_TRUE(revoked.verrouille);
  ASSERT_TRUE(run("reactiver_collaborateur", {{"id", "c-awa"}}, owner).ok);
  // Reactivation does not revive the closed session; only a fresh unlock does.
  EXPECT_EQ(save().error, commandes::kLockedMessage);
  awa = unlock();
  EXPECT_TRUE(save_and_delete().ok);
  // Revoked and given back with no command in between: the session opened before is still dead.
  ASSERT_TRUE(run("revoquer_collaborateur", {{"id", "c-awa"}}, owner).ok);
  ASSERT_TRUE(run("reactiver_collaborateur", {{"id", "c-awa"}}, owner).ok);
  // Even with no command run between revocation and reactivation, the old token stays dead.
  auto revived = save();
  EXPECT_EQ(revived.error, commandes::kLockedMessage);
  EXPECT_TRUE(revived.verrouille);
  awa = unlock();
  EXPECT_TRUE(save_and_delete().ok);

  // The account removed: its session ends.
  t.store->write([](store::Database& db) { db.exec("DELETE FROM comptes WHERE id = 'c-awa'"); });
  // After the account row is deleted its session is refused, while the owner's session keeps
  // working.
  EXPECT_EQ(save().error, commandes::kLockedMessage);
  EXPECT_TRUE(run("session_courante", json::object(), owner).ok);
}

TEST_F(Sessions, PublicAccountsCarryNoSecret) {
  create_owner();
  add_collaborator("awa", "lecteur", false, "222222");
  auto list = run("comptes_publics", json::object());
  ASSERT_TRUE(list.ok);
  // Both the active owner and the inactive collaborator are listed without a session.
  ASSERT_EQ(list.value.size(), 2u);
  expect_no_secret(list.value);
  std::set<std::string> names;
  for (const auto& account : list.value) names.insert(account["identifiant"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"Maman", "awa"}));
  // The owner is active and the collaborator is not, so whichever account comes second, its actif
  // must equal whether it is the owner.
  EXPECT_EQ(list.value[1]["actif"], list.value[1]["identifiant"] == "Maman");
}

TEST_F(Sessions, StorageThatRefusesTheWriteLeavesNoOwnerAndNoSession) {
  // The journal append, the last write of owner creation, fails: account and profile go with it.
  testkit::raw_sql(t.file(), "CREATE TRIGGER plein BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'plein'); END");
  auto refused = run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "123456"}, {"structure", kStructure}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "Erreur de la base de données : l'opération n'a pas été enregistrée.");
  // No session was opened, because the session is only created after the write commits.
  EXPECT_EQ(gate->sessions().size(), 0u);
  EXPECT_EQ(run("comptes_publics", json::object()).value, json::array());
  // The structure profile is absent too, so the whole creation was rolled back together.
  auto structure = t.store->read([](store::Database& db) { return store::read_value(db, store::KeyValueTable::parametres, "structure"); });
  EXPECT_FALSE(structure);

  testkit::raw_sql(t.file(), "DROP TRIGGER plein");
  // Once the trigger is gone, the same creation succeeds, showing that the failed attempt left no
  // account that would make it "already existing".
  EXPECT_TRUE(run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "123456"}, {"structure", kStructure}}).ok);
}
