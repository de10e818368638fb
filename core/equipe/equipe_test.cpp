// Collaborators and invitations through the gate, on a real store with a hand-moved clock, and the
// invitation rules on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/equipe/equipe.h"
#include "core/equipe/invitations.h"
#include "core/security/credential.h"
#include "core/store/instant.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;
using std::chrono::milliseconds;

namespace {

// These refusal texts are compared word for word with what the gate returns.
const char* const kExpired = "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.";
const char* const kUsed = "Cette invitation a déjà été utilisée.";
const char* const kUnknownCode = "Aucun code d'invitation correspondant trouvé sur cet appareil maître.";
const char* const kTaken = "Cet identifiant existe déjà sur cet appareil.";
// Ends in a slash; the expected links still show a single slash before rejoindre-equipe.
const std::string kInterface = "http://127.0.0.1:8080/";

// The Wi-Fi controller's stand-in: a base address the test sets, and what the team asked of it.
struct PartageNote final : equipe::PartageWifi {
  // Returned as url_base. It stays empty until a test sets it, so links start out at the interface
  // address.
  std::string base;
  // Records each call the team makes, in order, so tests can check that a revocation takes the
  // writes before it publishes and pulls.
  std::vector<std::string> appels;
  std::string url_base() const override { return base; }
  void publier_maintenant() override { appels.push_back("publier"); }
  void tirer_maintenant() override { appels.push_back("tirer"); }
  void prendre_ecritures_de(const std::string& compte_id) override { appels.push_back("prendre " + compte_id); }
};

class Team : public ::testing::Test {
 protected:
  // t and partage are declared before gate, so both are already built when this initializer passes
  // them to core_gate. The owner is created with an empty session, and the returned session is
  // kept for later commands.
  Team() : gate(commandes::core_gate(*t.store, partage)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"},
                             {"structure", {{"nomOrganisme", "Famille Okemba"}, {"signataireNom", "Awa Okemba"}}}}, "");
    // Owner creation must succeed; otherwise every test of the fixture starts without a session.
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
  }
  commandes::CommandResult run(const std::string& name, const json& args, const std::string& as = "") {
    // An empty as runs the command under the owner's session; any other value, such as "-",
    // replaces it.
    return gate->run(name, args, as.empty() ? session : as);
  }
  json ok(const std::string& name, const json& args) {
    // A failed command fails the test but still returns its value, so the caller keeps going.
    auto result = run(name, args);
    EXPECT_TRUE(result.ok) << name << ": " << result.error;
    return result.value;
  }
  static json form(const std::string& identifiant, const std::string& pin = "135790") {
    // The blanks around the full name and phone check trimming; nom_wifi and adresse_interface
    // fill the Lien fields.
    return {{"nom_complet", " Kofi Mensah "}, {"identifiant", identifiant}, {"mot_de_passe", "baobab"}, {"pin", pin},
            {"role", "operateur"}, {"telephone_whatsapp", " +242 06 123 45 67 "}, {"nom_wifi", "Wi-Fi Équipe"},
            {"adresse_interface", kInterface}};
  }
  json stored_invitations() {
    // An absent key reads as an empty array, so it compares equal to json::array() before any
    // invitation exists.
    auto v = store::read_setting(*t.store, store::KeyValueTable::meta, "invitations_equipe");
    return v ? *v : json::array();
  }
  json account(const std::string& id) {
    // Dereferences the optional, so the id must exist.
    return *t.store->read([&](store::Database& db) { return comptes::read_account(db, id); });
  }
  // Entry 0 of the most recent entries is the newest one, the entry a command has just appended.
  json journal_head() { return ok("journal_recents", {{"n", 1}})[0]; }
  // The total counted by verifier_journal; the owner's creation already makes it one.
  std::size_t journal_size() { return ok("verifier_journal", json::object())["total"]; }

  testkit::TempStore t;
  PartageNote partage;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST(Invitations, CodeIsTheRemainderPaddedToSixDigits) {
  // Each case is the value modulo one million, zero-padded to six digits. 4294967295 gives 967295,
  // while 1000000 and 2000999 wrap to 000000 and 000999.
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {999, "000999"}, {0, "000000"}, {1000000, "000000"}, {123456, "123456"}, {4294967295u, "967295"}, {2000999, "000999"}};
  for (const auto& [value, code] : cases) EXPECT_EQ(equipe::invitation_code(value), code) << value;
  EXPECT_TRUE(std::regex_match(equipe::new_invitation_code(), std::regex("[0-9]{6}")));
}

TEST(Invitations, UsedIsRefusedBeforeExpiredAndFifteenMinutesAreStillValid) {
  const std::int64_t created = 1795508130123;
  auto invitation = equipe::new_invitation({"id-1", "kofi", "Kofi", ""}, kInterface, created);
  EXPECT_EQ(invitation["lien_local"], "http://127.0.0.1:8080/rejoindre-equipe?invite=" + invitation["code"].get<std::string>());
  // The expiry is creation plus 900000 ms, that is fifteen minutes, kept both as milliseconds and
  // as formatted text.
  EXPECT_EQ(invitation["expire_le_ms"], created + 900000);
  EXPECT_EQ(invitation["expire_le"], store::format_instant(created + 900000));
  auto used = invitation;
  used["statut"] = "consommee";
  auto text_only = invitation;  // as a host may hand it back
  text_only.erase("expire_le_ms");
  // ms_only keeps the milliseconds alongside unreadable text; neither has no usable expiry at all.
  auto ms_only = invitation;
  ms_only["expire_le"] = "demain";
  auto neither = ms_only;
  neither.erase("expire_le_ms");
  const std::int64_t limit = created + 15 * 60 * 1000;
  // Exactly at the limit the invitation is still valid, and one millisecond later it is expired. A
  // used invitation reports used even past expiry. Without expire_le_ms the text is read instead,
  // unreadable text is ignored while milliseconds remain, and with neither the invitation counts
  // as expired at once.
  const std::vector<std::tuple<json, std::int64_t, std::optional<std::string>>> cases = {
      {invitation, created, std::nullopt},
      {invitation, limit, std::nullopt},
      {invitation, limit + 1, kExpired},
      {used, created, kUsed},
      {used, limit + 1, kUsed},
      {text_only, limit + 1, kExpired},
      {ms_only, limit, std::nullopt},
      {ms_only, limit + 1, kExpired},
      {neither, created, kExpired},
  };
  for (const auto& [inv, now, expected] : cases) EXPECT_EQ(equipe::refusal(inv, now), expected) << inv.dump() << " " << now;
}

TEST(Invitations, MessageHasItsEighteenLines) {
  json invitation = {{"code", "004217"}, {"nom_complet", "Kofi Mensah"}, {"identifiant", "kofi"},
                     {"lien_local", "http://192.168.1.20:47820/rejoindre-equipe?invite=004217"}};
  const std::string expected =
      "*TAVRIM | Invitation à rejoindre l'équipe*\n"
      "\n"
      "Bonjour *Kofi Mensah*,\n"
      "\n"
      "Votre accès collaborateur à *TAVRIM Domelia Pro* est prêt.\n"
      "\n"
      "*1. Rejoignez le Wi-Fi de l'équipe*\n"
      "Connectez votre appareil à Wi-Fi Maison. L'appareil maître doit être allumé et le partage local actif.\n"
      "\n"
      "*2. Ouvrez votre invitation*\n"
      "http://192.168.1.20:47820/rejoindre-equipe?invite=004217\n"
      "Code d'invitation : *004217*\n"
      "Valable jusqu'à *14:20*, soit 15 minutes après sa génération.\n"
      "\n"
      "*3. Connectez-vous à votre compte*\n"
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre "
      "identifiant *kofi*, votre mot de passe et votre PIN personnel à six chiffres.\n"
      "\n"
      "Si votre invitation a expiré, demandez-en une nouvelle à Awa Okemba.";
  // Eighteen lines means seventeen newlines. The Wi-Fi name, link, code, expiry time, identifiant
  // and the owner's name for asking again are all filled in.
  EXPECT_EQ(equipe::invitation_message(invitation, "Wi-Fi Maison", "Awa Okemba", "14:20"), expected);
  const auto without_wifi = equipe::invitation_message(invitation, "", "Awa Okemba", "14:20");
  // With an empty Wi-Fi name, a generic phrase takes its place in the same line.
  EXPECT_NE(without_wifi.find("\nConnectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil"), std::string::npos);
  // The system clock renderer gives hours and minutes only, as HH:MM.
  EXPECT_TRUE(std::regex_match(equipe::heure_locale_systeme(1795508130123), std::regex("[0-2][0-9]:[0-5][0-9]")));
}

TEST(Invitations, ExpiryLineGivesTheLocalTimeOfAFixedClock) {
  // Created 14:05:30 in Brazzaville (UTC+1): valid until 14:20.
  testkit::TempStore t;
  // The store clock is fixed at 13:05:30 UTC, and the store is reopened with it before the team is
  // built.
  t.now = std::chrono::system_clock::time_point(milliseconds(store::parse_instant("2026-11-24T13:05:30.000Z").value()));
  t.reopen();
  equipe::SansPartage sans;
  equipe::Equipe team(*t.store, sans, [](std::int64_t ms) {
    // A fixed offset of 60 minutes. The expiry at 13:20:30 UTC is minute 800 of the day; adding 60
    // gives 860, shown as 14:20.
    const std::int64_t minutes = (ms / 60000 + 60) % (24 * 60);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return std::string(text);
  });
  // Fields are positional: Proprietaire; then NouveauCollaborateur as full name, identifiant,
  // password, PIN, role and phone; then Lien as the interface address and an empty Wi-Fi name.
  auto created = team.creer({"maman", "Awa Okemba"}, {"Kofi", "kofi", "baobab", "135790", "lecteur", ""},
                            {kInterface, ""});
  ASSERT_TRUE(created.ok) << created.error;
  const std::string message = created.value["courante"]["message_invitation"];
  EXPECT_NE(message.find("\nValable jusqu'à *14:20*, soit 15 minutes après sa génération.\n"), std::string::npos) << message;
  // Seventeen newlines: the message keeps its eighteen lines with the real expiry filled in.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 17);
}

TEST_F(Team, CreationRefusalsInOrderStoreNothing) {
  auto with = [](json f, const char* key, json value) {
    f[key] = std::move(value);
    return f;
  };
  const std::string fields = "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
  // Each case must fail with its own text. A form with several faults shows which check runs
  // first, the fields before the taken identifiant, and a numeric pin is refused with the gate's
  // argument message.
  const std::vector<std::pair<json, std::string>> cases = {
      {with(form("kofi"), "nom_complet", "   "), fields},
      {with(form(" \t "), "identifiant", " \t "), fields},
      {with(form("kofi"), "mot_de_passe", "abcde"), fields},
      {with(form("kofi"), "mot_de_passe", "ééééé"), fields},  // ten bytes, five characters
      {form("kofi", "12345"), fields},
      {form("kofi", "12a456"), fields},
      {form("MAMAN"), kTaken},  // the owner's identifiant, in other letters
      {with(form("MAMAN", "1"), "nom_complet", ""), fields},  // the fields are checked first
      {with(form("kofi"), "role", "proprietaire"), "Choisissez le rôle du collaborateur : Gestionnaire, Opérateur ou Lecteur."},
      {with(form("kofi"), "adresse_interface", ""), "Adresse de l'application invalide : le lien d'invitation ne peut pas être construit."},
      {with(form("kofi"), "adresse_interface", "javascript:alert(1)"), "Adresse de l'application invalide : le lien d'invitation ne peut pas être construit."},
      {with(form("kofi"), "pin", 135790), "Argument invalide : pin doit être un texte."},
  };
  for (const auto& [args, message] : cases) {
    auto result = run("creer_collaborateur", args);
    EXPECT_FALSE(result.ok) << args.dump();
    EXPECT_EQ(result.error, message) << args.dump();
  }
  // After all refusals nothing is stored: only the owner's account, no invitation, the owner's
  // single journal entry, nothing on show and no call to partage.
  EXPECT_EQ(ok("comptes_equipe", json::object()).size(), 1u);
  EXPECT_EQ(stored_invitations(), json::array());
  EXPECT_EQ(journal_size(), 1u);
  EXPECT_EQ(ok("invitation_courante", json::object()), json());
  EXPECT_TRUE(partage.appels.empty());
}

TEST_F(Team, CreatesTheAccountItsInvitationAndTheJournalEntry) {
  // The identifiant is trimmed and lowercased; the full name and phone lose their surrounding
  // blanks.
  auto created = ok("creer_collaborateur", form(" Kofi.M "));
  const json& compte = created["compte"];
  EXPECT_EQ(compte["identifiant"], "kofi.m");
  EXPECT_EQ(compte["nom_complet"], "Kofi Mensah");
  // The returned account hides the salt and both hashes, while the stored one keeps them.
  EXPECT_FALSE(compte.contains("sel_hex") || compte.contains("pin_hash_hex") || compte.contains("mot_de_passe_hash_hex"));
  const json stored = account(compte["id"]);
  EXPECT_EQ(stored["nom_affiche"], "kofi.m");
  EXPECT_EQ(stored["role"], "operateur");
  EXPECT_EQ(stored["actif"], true);
  EXPECT_EQ(stored["premier_acces"], true);
  EXPECT_EQ(stored["telephone_whatsapp"], "+242 06 123 45 67");
  // This is the store's fixed clock, so the creation instant is exact.
  EXPECT_EQ(stored["cree_le"], "2026-11-24T08:15:30.123Z");
  const std::string sel = stored["sel_hex"];
  // A 32-hex-digit salt, the same one behind both hashes.
  EXPECT_TRUE(std::regex_match(sel, std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(stored["pin_hash_hex"], security::credential_hash("135790", sel).value);
  EXPECT_EQ(stored["mot_de_passe_hash_hex"], security::credential_hash("baobab", sel).value);

  const json invitation = created["courante"]["invitation"];
  const std::string code = invitation["code"];
  EXPECT_EQ(created["message"], "Collaborateur créé (premier accès protégé). Invitation " + code + " valable 15 minutes prête.");
  // The interface address gives the link while partage.base is empty.
  EXPECT_EQ(invitation["lien_local"], "http://127.0.0.1:8080/rejoindre-equipe?invite=" + code);
  EXPECT_EQ(invitation["collaborateur_id"], compte["id"]);
  EXPECT_EQ(invitation["telephone_whatsapp"], "+242 06 123 45 67");
  EXPECT_EQ(invitation["statut"], "active");
  // The stored list holds exactly the invitation on show.
  EXPECT_EQ(stored_invitations(), json::array({invitation}));
  EXPECT_EQ(ok("invitation_courante", json::object()), created["courante"]);
  const json entry = journal_head();
  EXPECT_EQ(entry["action"], "AJOUT_COLLABORATEUR");
  EXPECT_EQ(entry["utilisateur"], "Maman");
  EXPECT_EQ(entry["cible"], "kofi.m");
  EXPECT_EQ(entry["details"], "operateur");
  // Creation publishes once and asks nothing else of partage.
  EXPECT_EQ(partage.appels, std::vector<std::string>{"publier"});

  // The same identifiant in other letters is refused, and the listing still shows two accounts
  // without secrets.
  auto again = run("creer_collaborateur", form("KOFI.M", "246802"));
  EXPECT_EQ(again.error, kTaken);
  auto listed = ok("comptes_equipe", json::object());
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& a : listed) EXPECT_FALSE(a.contains("sel_hex") || a.contains("pin_hash_hex")) << a.dump();
}

TEST_F(Team, ThirtyInvitationsAreKeptAndTheDroppedCodeIsUnknown) {
  auto created = ok("creer_collaborateur", form("kofi"));
  const std::string id = created["compte"]["id"];
  const std::string first = created["courante"]["invitation"]["code"];
  json last;
  // One creation and thirty re-invitations make thirty-one invitations. Each comes 1 ms after the
  // previous one, so their cree_le values differ.
  for (int i = 0; i < 30; ++i) {
    t.advance(milliseconds(1));
    last = ok("reinviter_collaborateur", {{"id", id}, {"nom_wifi", "Wi-Fi Équipe"}, {"adresse_interface", kInterface}});
  }
  const json list = stored_invitations();
  // Thirty are kept, with the newest at index 0.
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(list[0], last["courante"]["invitation"]);
  EXPECT_EQ(last["message"], "Nouvelle invitation 15 minutes générée pour Kofi Mensah : code " + list[0]["code"].get<std::string>() + ".");
  EXPECT_EQ(list[29]["cree_le"], "2026-11-24T08:15:30.124Z");  // the second one; the first is gone
  EXPECT_EQ(journal_size(), 2u);  // re-invitations leave no entry
  // A later code equal to the dropped one (one chance in 33 000) would rightly be found.
  if (std::none_of(list.begin(), list.end(), [&](const json& i) { return i["code"] == first; })) {
    // A dropped code is unknown, rather than used or expired.
    EXPECT_EQ(run("verifier_invitation", {{"code", first}}).error, kUnknownCode);
  }
}

TEST_F(Team, VerificationMarksEveryInvitationOfTheCodeAndJournalsIt) {
  const json created = ok("creer_collaborateur", form("kofi"));
  const std::string code = created["courante"]["invitation"]["code"];
  // Malformed codes are refused before the store is read: first an inner blank, then seven digits.
  EXPECT_EQ(run("verifier_invitation", {{"code", "12 456"}}).error, "Saisissez le code d'invitation à 6 chiffres.");
  EXPECT_EQ(run("verifier_invitation", {{"code", "1234567"}}).error, "Saisissez le code d'invitation à 6 chiffres.");
  // A six-digit code guaranteed to differ from the real one.
  const std::string other = code == "999999" ? "999998" : "999999";
  EXPECT_EQ(run("verifier_invitation", {{"code", other}}).error, kUnknownCode);

  t.advance(milliseconds(15 * 60 * 1000));  // exactly fifteen minutes: still valid
  // Blanks around the code are trimmed before the check.
  const json verified = ok("verifier_invitation", {{"code", " " + code + " "}});
  EXPECT_EQ(verified["message"], "Invitation " + code + " vérifiée et validée pour Kofi Mensah (kofi). Ce collaborateur peut se connecter.");
  // Both the stored list and the invitation on show are marked consumed.
  EXPECT_EQ(stored_invitations()[0]["statut"], "consommee");
  EXPECT_EQ(ok("invitation_courante", json::object())["invitation"]["statut"], "consommee");
  const json entry = journal_head();
  // The journal names the collaborator, not the owner who runs the command.
  EXPECT_EQ(entry["utilisateur"], "kofi");
  EXPECT_EQ(entry["action"], "INVITATION_VALIDEE");
  EXPECT_EQ(entry["cible"], code);
  EXPECT_EQ(entry["details"], "15min_ok");
  EXPECT_EQ(run("verifier_invitation", {{"code", code}}).error, kUsed);

  const json reinvited = ok("reinviter_collaborateur", {{"id", created["compte"]["id"]}, {"adresse_interface", kInterface}});
  // One millisecond past fifteen minutes for the re-invitation.
  t.advance(milliseconds(15 * 60 * 1000 + 1));
  const auto before = journal_size();
  EXPECT_EQ(run("verifier_invitation", {{"code", reinvited["courante"]["invitation"]["code"]}}).error,
            reinvited["courante"]["invitation"]["code"] == code ? kUsed : kExpired);
  // A refused verification writes no journal entry and leaves the newest invitation active.
  EXPECT_EQ(journal_size(), before);
  EXPECT_EQ(stored_invitations()[0]["statut"], "active");
}

TEST_F(Team, RevokeAndReactivateKeepThePersonalisedSecrets) {
  const json created = ok("creer_collaborateur", form("kofi"));
  const std::string id = created["compte"]["id"];
  // First access done on a phone: the host reported new secrets, stored over the account.
  json personalised = account(id);
  const std::string sel = security::new_salt();
  personalised["sel_hex"] = sel;
  personalised["pin_hash_hex"] = security::credential_hash("864200", sel).value;
  personalised["mot_de_passe_hash_hex"] = security::credential_hash("manioc7", sel).value;
  personalised["premier_acces"] = false;
  t.store->write([&](store::Database& db) { comptes::write_account(db, personalised); });
  // Unlocks with the new PIN under "-", which gives the collaborator its own session.
  const auto kofi = run("deverrouiller", {{"identifiant", "kofi"}, {"pin", "864200"}}, "-");
  ASSERT_TRUE(kofi.ok) << kofi.error;
  // Cleared so that only the revocation's calls are checked.
  partage.appels.clear();

  EXPECT_EQ(ok("revoquer_collaborateur", {{"id", id}})["message"], "Accès de kofi révoqué immédiatement.");
  json revoked = account(id);
  EXPECT_EQ(revoked["actif"], false);
  // The revocation is counted, so that device sessions opened before it stay dead afterwards.
  EXPECT_EQ(revoked["revocations"], 1);
  personalised["revocations"] = 1;
  // With revocations copied in and actif set back, the revoked account equals the personalised
  // one, so nothing else changed.
  revoked["actif"] = true;
  EXPECT_EQ(revoked, personalised);
  EXPECT_EQ(journal_head()["action"], "REVOCATION_COLLAB");
  EXPECT_EQ(journal_head()["details"], "operateur");
  EXPECT_EQ(partage.appels, (std::vector<std::string>{"prendre " + id, "publier", "tirer"}))
      << "its devices' writes are taken in before the revocation";
  // Its open session is gone, and neither unlock nor re-invitation works for it now.
  EXPECT_TRUE(run("session_courante", json::object(), kofi.value["session"]).verrouille);
  // Unlocking is refused with the revocation text even with the right PIN.
  EXPECT_EQ(run("deverrouiller", {{"identifiant", "kofi"}, {"pin", "864200"}}, "-").error, "Ce compte a été révoqué par le Propriétaire.");
  EXPECT_EQ(run("reinviter_collaborateur", {{"id", id}, {"adresse_interface", kInterface}}).error,
            "Ce compte est révoqué : réactivez-le avant de l'inviter.");
  EXPECT_EQ(run("revoquer_collaborateur", {{"id", id}}).error, "Ce compte est déjà révoqué.");

  EXPECT_EQ(ok("reactiver_collaborateur", {{"id", id}})["message"], "Compte kofi réactivé.");
  // Re-activation restores exactly the personalised account with revocations still at 1, so the
  // counter is not reset.
  EXPECT_EQ(account(id), personalised);
  EXPECT_EQ(journal_head()["action"], "REACTIVATION_COLLAB");
  EXPECT_EQ(journal_head()["cible"], "kofi");
  EXPECT_TRUE(run("deverrouiller", {{"identifiant", "kofi"}, {"pin", "864200"}}, "-").ok);
  EXPECT_EQ(run("reactiver_collaborateur", {{"id", id}}).error, "Ce compte est déjà actif.");

  // The owner's id, read from its own session, to check the owner refusals.
  const std::string owner_id = ok("session_courante", json::object())["compte"]["id"];
  const auto entries = journal_size();
  EXPECT_EQ(run("revoquer_collaborateur", {{"id", owner_id}}).error, "Le compte Propriétaire ne peut être ni révoqué ni réactivé.");
  EXPECT_EQ(run("reinviter_collaborateur", {{"id", owner_id}, {"adresse_interface", kInterface}}).error,
            "Le compte Propriétaire ne reçoit pas d'invitation.");
  EXPECT_EQ(run("revoquer_collaborateur", {{"id", "absent"}}).error, "Compte collaborateur introuvable sur cet appareil.");
  // None of these refusals adds a journal entry.
  EXPECT_EQ(journal_size(), entries);
}

TEST_F(Team, TheShownLinkFollowsTheWifiHostWhileTheStoredOneStays) {
  const json created = ok("creer_collaborateur", form("kofi"));
  const std::string code = created["courante"]["invitation"]["code"];
  // The Wi-Fi host gets an address only after the invitation was made.
  partage.base = "http://192.168.1.20:47820/";
  const json shown = ok("invitation_courante", json::object());
  const std::string wifi_link = "http://192.168.1.20:47820/rejoindre-equipe?invite=" + code;
  EXPECT_EQ(shown["invitation"]["lien_local"], wifi_link);
  EXPECT_NE(shown["message_invitation"].get<std::string>().find("\n" + wifi_link + "\n"), std::string::npos);
  // The stored list keeps the interface link the invitation was made with.
  EXPECT_EQ(stored_invitations()[0]["lien_local"], "http://127.0.0.1:8080/rejoindre-equipe?invite=" + code);
  // While sharing has an address, the interface's own is not needed.
  ok("reinviter_collaborateur", {{"id", created["compte"]["id"]}});
  // The new invitation's stored link starts at the Wi-Fi address: rfind at 0 returning 0 means the
  // address is a prefix.
  EXPECT_EQ(stored_invitations()[0]["lien_local"].get<std::string>().rfind("http://192.168.1.20:47820/rejoindre-equipe?invite=", 0), 0u);
}

// The owner opens some modules to a collaborator: stored, journalled, published to the Wi-Fi host, and
// holding at the collaborator's very next command; the owner's own access cannot be narrowed.
TEST_F(Team, ModulesOfACollaboratorHoldAtOnceAndAreJournalled) {
  const json created = ok("creer_collaborateur", form("kofi"));
  const std::string id = created["compte"]["id"];
  // Only the salt and the PIN hash are replaced, which is enough to unlock with PIN 864200.
  json personalised = account(id);
  const std::string sel = security::new_salt();
  personalised["sel_hex"] = sel;
  personalised["pin_hash_hex"] = security::credential_hash("864200", sel).value;
  t.store->write([&](store::Database& db) { comptes::write_account(db, personalised); });
  // Its own session, kept for the checks after the owner narrows the modules.
  const auto opened = run("deverrouiller", {{"identifiant", "kofi"}, {"pin", "864200"}}, "-");
  ASSERT_TRUE(opened.ok) << opened.error;
  const std::string kofi = opened.value["session"];
  ASSERT_TRUE(run("lire_table", {{"table", "budget_foyer"}}, kofi).ok) << "every module until the owner says otherwise";
  // Five counts while the account has no module list.
  EXPECT_EQ(run("compter_enregistrements", json::object(), kofi).value.size(), 5u);

  std::string owner_id;
  for (const json& a : ok("comptes_equipe", json::object()))
    if (a["role"] == "proprietaire") owner_id = a["id"];
  struct Refusal {
    json args;
    std::string error;
  };
  // An empty list, an unknown module and a plain string are refused by the list check; a missing
  // account and the owner's account are refused inside the transaction.
  const Refusal refusals[] = {
      {{{"id", id}, {"modules", json::array()}}, "Choisissez au moins un module."},
      {{{"id", id}, {"modules", {"module1", "module9"}}}, "Argument invalide : modules doit être une liste de modules du catalogue."},
      {{{"id", id}, {"modules", "module1"}}, "Argument invalide : modules doit être une liste de modules du catalogue."},
      {{{"id", "absent"}, {"modules", {"module1"}}}, "Compte collaborateur introuvable sur cet appareil."},
      {{{"id", owner_id}, {"modules", {"module1"}}},
       "Le Propriétaire a toujours accès à tous les modules."},
  };
  const std::size_t before = journal_size();
  for (const auto& r : refusals) EXPECT_EQ(run("regler_modules_collaborateur", r.args).error, r.error) << r.args.dump();
  // Refusals neither journal anything nor add a modules member.
  EXPECT_EQ(journal_size(), before);
  EXPECT_FALSE(account(id).contains("modules"));

  // Cleared so that the last call checked is this setting's publish.
  partage.appels.clear();
  // Given out of order, the ids are stored and journalled as module1, module2, module3, and the
  // message gives their short names in that order.
  const json done = ok("regler_modules_collaborateur", {{"id", id}, {"modules", {"module3", "module1", "module2"}}});
  EXPECT_EQ(done["message"], "Modules de kofi : Provisions, Menus, Ménage.");
  EXPECT_EQ(done["compte"]["modules"], (json{"module1", "module2", "module3"}));
  EXPECT_EQ(account(id)["modules"], (json{"module1", "module2", "module3"}));
  EXPECT_EQ(partage.appels.back(), "publier") << "the Wi-Fi host refuses the other modules at once";
  const json entry = journal_head();
  EXPECT_EQ(entry["action"], "ACCES_MODULES");
  EXPECT_EQ(entry["cible"], "kofi");
  EXPECT_EQ(entry["details"], "module1,module2,module3");

  // Kofi's open session: refused at once, counts and samples only of its modules.
  EXPECT_EQ(run("lire_table", {{"table", "budget_foyer"}}, kofi).error,
            "Accès refusé : le module « Budget mensuel et factures maison » n'est pas ouvert à votre compte.");
  const json counts = run("compter_enregistrements", json::object(), kofi).value;
  // Only the three tables of its modules are counted now.
  EXPECT_EQ(counts, (json{{"menus_repas", 0}, {"provisions_stocks", 0}, {"taches_menage", 0}}));
  // Samples loaded from this session fill only its modules' tables, as the owner's counts show.
  ASSERT_TRUE(run("charger_exemples", json::object(), kofi).ok);
  const json all = ok("compter_enregistrements", json::object());
  EXPECT_GT(all["menus_repas"].get<int>(), 0);
  EXPECT_EQ(all["budget_foyer"], 0);
  EXPECT_EQ(all["personnel_maison"], 0);
  const json seen = run("session_courante", json::object(), kofi).value;
  EXPECT_EQ(seen["compte"]["modules"], (json{"module1", "module2", "module3"})) << "the interface hides the others";

  // Every module again: the list goes, as for an account made before lists existed.
  const std::size_t after = journal_size();
  // These five ids cover the catalogue, so the member is removed and budget_foyer opens again.
  ok("regler_modules_collaborateur", {{"id", id}, {"modules", {"module1", "module2", "module3", "module4", "module5"}}});
  EXPECT_FALSE(account(id).contains("modules"));
  EXPECT_EQ(journal_size(), after + 1);
  // The already open session reaches budget_foyer again without logging in anew.
  EXPECT_TRUE(run("lire_table", {{"table", "budget_foyer"}}, kofi).ok);
  ok("regler_modules_collaborateur", {{"id", id}, {"modules", {"module1", "module2", "module3", "module4", "module5"}}});
  EXPECT_EQ(journal_size(), after + 1) << "no change, no entry";
}

// A manager sees the journal of its own modules only: an entry about another module's records may carry
// what that module holds.
TEST_F(Team, TheJournalShowsAManagerOnlyItsModules) {
  json f = form("awa");
  f["role"] = "gestionnaire";
  const json created = ok("creer_collaborateur", f);
  const std::string id = created["compte"]["id"];
  // A manager limited to module2, the module of menus_repas, as the first entry it sees shows.
  ok("regler_modules_collaborateur", {{"id", id}, {"modules", {"module2"}}});
  // The owner journals a creation in menus_repas and a deletion attempt in budget_foyer.
  ok("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"plat_principal", "Saka-saka"}}}});
  ok("supprimer", {{"table", "budget_foyer"}, {"ids", {"absent"}}});
  json personalised = account(id);
  const std::string sel = security::new_salt();
  personalised["sel_hex"] = sel;
  personalised["pin_hash_hex"] = security::credential_hash("864200", sel).value;
  // A new salt and PIN hash let the manager unlock with PIN 864200.
  t.store->write([&](store::Database& db) { comptes::write_account(db, personalised); });
  const auto opened = run("deverrouiller", {{"identifiant", "awa"}, {"pin", "864200"}}, "-");
  ASSERT_TRUE(opened.ok) << opened.error;
  std::vector<std::string> seen;
  for (const json& e : run("journal_recents", {{"n", 10}}, opened.value["session"]).value)
    seen.push_back(e["action"].get<std::string>() + " " + e["cible"].get<std::string>().substr(0, 11));
  EXPECT_EQ(seen.front(), "CREATION menus_repas");
  for (const auto& s : seen) EXPECT_EQ(s.find("budget_foyer"), std::string::npos) << s;
  // The owner's newest entry is the budget_foyer one, even though the deleted id did not exist.
  EXPECT_EQ(ok("journal_recents", {{"n", 1}})[0]["cible"], "budget_foyer") << "the owner sees every entry";
}
