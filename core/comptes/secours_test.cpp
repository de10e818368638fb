// The owner's recovery code and the PIN change, through the gate as the Lock screen calls them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/comptes/secours.h"
#include "core/security/credential.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const json kStructure = {{"nomOrganisme", "Famille Okemba"}, {"signataireNom", "Awa Okemba"}};
const char* const kWrongCode = "Code de secours incorrect.";

class Secours : public ::testing::Test {
 protected:
  commandes::CommandResult run(const std::string& name, const json& args, const std::string& session = "") {
    return gate->run(name, args, session);
  }
  // The owner "maman" with PIN 012345; answers the recovery code shown at set-up.
  std::string create_owner() {
    auto opened = run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "012345"}, {"structure", kStructure}});
    EXPECT_TRUE(opened.ok) << opened.error;
    return opened.value.value("code_secours", "");
  }
  commandes::CommandResult recover(const std::string& code, const std::string& pin) {
    return run("recuperer_acces_proprietaire", {{"code", code}, {"pin", pin}});
  }
  bool unlocks(const std::string& identifiant, const std::string& pin) {
    return run("deverrouiller", {{"identifiant", identifiant}, {"pin", pin}}).ok;
  }
  json account(const std::string& identifiant) {
    auto accounts = t.store->read([](store::Database& db) { return comptes::read_accounts(db); });
    return *comptes::find_by_identifiant(accounts, identifiant);
  }
  std::vector<json> journal() {
    const std::string session = run("deverrouiller", {{"identifiant", "maman"}, {"pin", pin_now}}).value.value("session", "");
    auto entries = run("journal_recents", json::object(), session);
    EXPECT_TRUE(entries.ok) << entries.error;
    return entries.value.get<std::vector<json>>();
  }
  void restart() {
    gate.reset();
    t.reopen();
    gate = commandes::core_gate(*t.store);
  }
  std::string pin_now = "012345";
  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate = commandes::core_gate(*t.store);
};

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CodeSecours, TwentySymbolsOfTheAlphabetInGroupsOfFourEachSymbolAsLikely) {
  ASSERT_EQ(comptes::kAlphabetSecours.size(), 32u);
  for (char look_alike : std::string("01OIl"))
    EXPECT_EQ(comptes::kAlphabetSecours.find(look_alike), std::string_view::npos) << look_alike;
  const std::regex format("^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4}){4}$");
  std::set<std::string> seen;
  std::map<char, int> counts;
  const int draws = 2000;
  for (int i = 0; i < draws; ++i) {
    const std::string code = comptes::new_recovery_code();
    ASSERT_TRUE(std::regex_match(code, format)) << code;
    seen.insert(code);
    for (char c : code)
      if (c != '-') ++counts[c];
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(draws));
  // 40 000 symbols over 32: 1 250 expected each, a standard deviation of about 35.
  ASSERT_EQ(counts.size(), 32u);
  for (const auto& [symbol, n] : counts) EXPECT_TRUE(n > 1050 && n < 1450) << symbol << ": " << n;
}

TEST(CodeSecours, TypedWithOrWithoutSpacesDashesAndInLowerCase) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"ABCD-EFGH-JKLM-NPQR-STUV", "ABCDEFGHJKLMNPQRSTUV"},
      {"abcd efgh jkLm npqr stuv", "ABCDEFGHJKLMNPQRSTUV"},
      {" ABCDEFGHJKLMNPQRSTUV ", "ABCDEFGHJKLMNPQRSTUV"},
      {"ABCD-EFGH-JKLM-NPQR-STU", std::nullopt},     // 19 symbols
      {"ABCD-EFGH-JKLM-NPQR-STUVW", std::nullopt},   // 21
      {"ABCD-EFGH-JKLM-NPQR-STU0", std::nullopt},    // 0 is not in the alphabet
      {"ABCD-EFGH-JKLM-NPQR-STUÉ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(comptes::canonical_recovery_code(typed), expected) << typed;
}

TEST_F(Secours, SetUpShowsTheCodeOnceAndStoresOnlyItsHash) {
  const std::string code = create_owner();
  ASSERT_TRUE(comptes::canonical_recovery_code(code)) << code;
  const std::string plain = *comptes::canonical_recovery_code(code);

  auto record = store::read_setting(*t.store, store::KeyValueTable::meta, comptes::kCleSecours);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["hash_hex"], security::credential_hash(plain, (*record)["sel_hex"].get<std::string>()).value);
  // Nowhere in the database, its journal of writes included, in either form.
  gate.reset();
  t.store.reset();
  for (const auto& suffix : {"", "-wal"}) {
    const std::string bytes = file_bytes(t.file().string() + suffix);
    EXPECT_EQ(bytes.find(plain), std::string::npos) << suffix;
    EXPECT_EQ(bytes.find(code), std::string::npos) << suffix;
  }
  t.reopen();
  gate = commandes::core_gate(*t.store);

  // The account record and what reads it (the Lock screen, the Wi-Fi snapshot) do not carry it, and the
  // Team screen's meta reader does not open it.
  EXPECT_FALSE(account("maman").contains("hash_hex"));
  const std::string session = run("deverrouiller", {{"identifiant", "maman"}, {"pin", "012345"}}).value["session"];
  EXPECT_EQ(run("lire_meta", {{"cle", comptes::kCleSecours}}, session).error, "Clé interne inconnue.");
  // A later unlock draws nothing.
  EXPECT_FALSE(run("deverrouiller", {{"identifiant", "maman"}, {"pin", "012345"}}).value.contains("code_secours"));
}

TEST_F(Secours, TheCodeAndANewPinReplaceThePinAndTheUsedCodeDies) {
  const std::string code = create_owner();
  const std::string before = account("maman").dump();

  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> refused = {
      {{code, "12345"}, "Le code PIN doit comporter exactement 6 chiffres."},
      {{"ABCD", "654321"}, "Le code de secours comporte 20 lettres et chiffres, comme sur votre fiche de secours."},
      {{"2222-2222-2222-2222-2222", "654321"}, kWrongCode},
  };
  for (const auto& [args, message] : refused) EXPECT_EQ(recover(args.first, args.second).error, message) << args.first;
  EXPECT_EQ(account("maman").dump(), before);

  // Lower case, spaces instead of dashes.
  std::string typed = code;
  for (char& c : typed) c = c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto opened = recover(typed, "654321");
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.value["session"].get<std::string>().size(), 64u);
  EXPECT_EQ(opened.value["compte"]["identifiant"], "maman");
  EXPECT_FALSE(opened.value["compte"].contains("pin_hash_hex"));
  const std::string next = opened.value["code_secours"];
  EXPECT_NE(next, code);
  EXPECT_TRUE(run("session_courante", json::object(), opened.value["session"]).ok);

  EXPECT_FALSE(unlocks("maman", "012345"));
  EXPECT_TRUE(unlocks("maman", "654321"));
  pin_now = "654321";
  EXPECT_EQ(recover(code, "111111").error, kWrongCode);
  auto entries = journal();
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0]["action"], "REINITIALISATION_PIN");
  EXPECT_EQ(entries[0]["utilisateur"], "maman");
  for (const auto& entry : entries) EXPECT_EQ(entry.dump().find(*comptes::canonical_recovery_code(code)), std::string::npos);

  // The new code works in turn.
  EXPECT_TRUE(recover(next, "777777").ok);
  EXPECT_TRUE(unlocks("maman", "777777"));
}

TEST_F(Secours, WrongCodesAreBrakedAcrossARestartFiveThenOneMinuteDoubling) {
  const std::string code = create_owner();
  const std::string wrong = "2222-2222-2222-2222-2222";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(recover(wrong, "654321").error, kWrongCode) << i;
  // Braked: even the right code is not looked at, and a restart does not lift it.
  EXPECT_EQ(recover(code, "654321").error, "Trop de codes de secours incorrects. Réessayez dans 1 minute.");
  restart();
  t.advance(30s);
  EXPECT_EQ(recover(code, "654321").error, "Trop de codes de secours incorrects. Réessayez dans 30 secondes.");
  EXPECT_TRUE(unlocks("maman", "012345"));  // the PIN itself keeps its rules

  t.advance(30s);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(recover(wrong, "654321").error, kWrongCode) << i;
  EXPECT_EQ(recover(code, "654321").error, "Trop de codes de secours incorrects. Réessayez dans 2 minutes.");
  t.advance(119s);
  EXPECT_EQ(recover(code, "654321").error, "Trop de codes de secours incorrects. Réessayez dans 1 seconde.");
  t.advance(1s);
  ASSERT_TRUE(recover(code, "654321").ok);

  // A success starts the count again from nothing.
  auto record = store::read_setting(*t.store, store::KeyValueTable::meta, comptes::kCleSecours);
  EXPECT_EQ((*record)["echecs"], 0);
  EXPECT_EQ((*record)["bloque_jusqu_a_ms"], 0);
}

TEST_F(Secours, AnyAccountChangesItsPinWithTheCurrentOneAndNothingElseChanges) {
  create_owner();
  const std::string sel = security::new_salt();
  const std::string password_hash = security::credential_hash("motdepasse", sel).value;
  t.store->write([&](store::Database& db) {
    comptes::write_account(db, {{"id", "c-awa"}, {"identifiant", "awa"}, {"nom_complet", "Awa"}, {"role", "operateur"},
                                {"sel_hex", sel}, {"mot_de_passe_hash_hex", password_hash},
                                {"pin_hash_hex", security::credential_hash("222222", sel).value}, {"actif", true}});
  });
  const std::string before = account("awa").dump();
  const size_t journal_before = journal().size();

  const std::vector<std::pair<json, std::string>> refused = {
      {{{"identifiant", " "}, {"pin_actuel", "222222"}, {"nouveau_pin", "333333"}}, "Sélectionnez ou saisissez votre identifiant."},
      {{{"identifiant", "awa"}, {"pin_actuel", "2222"}, {"nouveau_pin", "333333"}}, "Saisissez votre code PIN personnel à 6 chiffres."},
      {{{"identifiant", "awa"}, {"pin_actuel", "222222"}, {"nouveau_pin", "33333a"}}, "Le code PIN doit comporter exactement 6 chiffres."},
      {{{"identifiant", "awa"}, {"pin_actuel", "222222"}, {"nouveau_pin", "222222"}}, "Le nouveau code PIN doit être différent de l'actuel."},
      {{{"identifiant", "inconnu"}, {"pin_actuel", "222222"}, {"nouveau_pin", "333333"}}, "Identifiant introuvable sur cet appareil."},
      {{{"identifiant", "awa"}, {"pin_actuel", "222223"}, {"nouveau_pin", "333333"}}, "Code PIN incorrect. Veuillez réessayer."},
  };
  for (const auto& [args, message] : refused) EXPECT_EQ(run("changer_pin", args).error, message) << args.dump();
  EXPECT_EQ(account("awa").dump(), before);
  EXPECT_EQ(journal().size(), journal_before);

  ASSERT_TRUE(run("changer_pin", {{"identifiant", "AWA"}, {"pin_actuel", "222222"}, {"nouveau_pin", "333333"}}).ok);
  EXPECT_FALSE(unlocks("awa", "222222"));
  EXPECT_TRUE(unlocks("awa", "333333"));
  // The password, made with the same salt, still holds.
  EXPECT_EQ(account("awa")["mot_de_passe_hash_hex"], password_hash);
  EXPECT_EQ(account("awa")["sel_hex"], sel);
  auto entries = journal();
  EXPECT_EQ(entries[0]["action"], "CHANGEMENT_PIN");
  EXPECT_EQ(entries[0]["utilisateur"], "awa");

  // A revoked account changes nothing either.
  t.store->write([&](store::Database& db) {
    auto a = *comptes::read_account(db, "c-awa");
    a["actif"] = false;
    comptes::write_account(db, a);
  });
  EXPECT_EQ(run("changer_pin", {{"identifiant", "awa"}, {"pin_actuel", "333333"}, {"nouveau_pin", "444444"}}).error,
            "Ce compte a été révoqué par le Propriétaire.");
}

TEST_F(Secours, AStoreMadeBeforeRecoveryCodesGetsOneAtTheOwnersNextUnlockOnly) {
  // An owner and a manager as an older version stored them: no recovery record at all.
  const std::string sel = security::new_salt();
  t.store->write([&](store::Database& db) {
    comptes::write_account(db, {{"id", "p-1"}, {"identifiant", "maman"}, {"nom_complet", "Maman"}, {"role", "proprietaire"},
                                {"sel_hex", sel}, {"pin_hash_hex", security::credential_hash("012345", sel).value}, {"actif", true}});
    comptes::write_account(db, {{"id", "c-1"}, {"identifiant", "awa"}, {"nom_complet", "Awa"}, {"role", "gestionnaire"},
                                {"sel_hex", sel}, {"pin_hash_hex", security::credential_hash("222222", sel).value}, {"actif", true}});
  });
  EXPECT_EQ(recover("2222-2222-2222-2222-2222", "654321").error,
            "Aucun code de secours n'est enregistré sur cet appareil. Déverrouillez avec votre code PIN pour en recevoir un.");
  // A collaborator's unlock draws nothing; a wrong owner PIN neither.
  EXPECT_FALSE(run("deverrouiller", {{"identifiant", "awa"}, {"pin", "222222"}}).value.contains("code_secours"));
  EXPECT_FALSE(run("deverrouiller", {{"identifiant", "maman"}, {"pin", "000000"}}).ok);
  EXPECT_FALSE(store::read_setting(*t.store, store::KeyValueTable::meta, comptes::kCleSecours));

  auto opened = run("deverrouiller", {{"identifiant", "maman"}, {"pin", "012345"}});
  ASSERT_TRUE(opened.ok) << opened.error;
  const std::string code = opened.value.value("code_secours", "");
  ASSERT_TRUE(comptes::canonical_recovery_code(code)) << code;
  EXPECT_FALSE(run("deverrouiller", {{"identifiant", "maman"}, {"pin", "012345"}}).value.contains("code_secours"));

  ASSERT_TRUE(recover(code, "654321").ok);
  EXPECT_TRUE(unlocks("maman", "654321"));
}
