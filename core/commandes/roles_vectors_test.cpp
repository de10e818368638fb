// The role table against every data command, from the vector file the interface's tests read too.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/comptes/modules_autorises.h"
#include "core/security/credential.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// The path is built from `DOMELIA_SOURCE_DIR`. If the file is missing or malformed, `json::parse`
// throws and the test fails.
json vectors() {
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/roles_vecteurs.json");
  return json::parse(in);
}

// Maps a name from the vector file back to one of the five permissions by comparing it with each
// `permission_name`. A name matching none throws `invalid_argument`, so a misspelled entry fails
// the test instead of being skipped.
roles::Permission permission_named(const std::string& name) {
  for (auto p : {roles::Permission::peutEcrire, roles::Permission::peutSupprimer, roles::Permission::peutGererEquipe,
                 roles::Permission::peutGererParametres, roles::Permission::peutVoirAudit})
    if (roles::permission_name(p) == name) return p;
  throw std::invalid_argument(name);
}

// Uses the member names of the vector file, so a role's whole permission set is compared in one
// equality.
json permissions_json(const roles::Permissions& p) {
  return {{"peutEcrire", p.peutEcrire}, {"peutSupprimer", p.peutSupprimer}, {"peutGererEquipe", p.peutGererEquipe},
          {"peutGererParametres", p.peutGererParametres}, {"peutVoirAudit", p.peutVoirAudit}};
}

}  // namespace

TEST(RoleVectors, TableGivesThePermissionsAndLabels) {
  const json v = vectors();
  for (const auto& c : v["cas"]) {
    // A null or non-string role becomes the empty string. Its permissions and label are checked
    // like any named role.
    const std::string role = c["role"].is_string() ? c["role"].get<std::string>() : "";
    EXPECT_EQ(permissions_json(roles::permissions(role)), c["permissions"]) << role;
    EXPECT_EQ(roles::label(role), c["libelle"]) << role;
  }
}

// Every name listed under either section goes into `listed`, which is then compared with the
// gate's own names. The check fails both for a registered command absent from the file and for a
// listed command the gate lacks.
TEST(RoleVectors, EveryCommandIsListedWithWhatItNeeds) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  const json v = vectors();
  std::set<std::string> listed;
  for (const auto& name : v["commandes_session"]) {
    listed.insert(name);
    ASSERT_NE(gate->requirement(name), nullptr) << name;
    // Session commands exist on the gate and require no permission.
    EXPECT_FALSE(gate->requirement(name)->permission) << name;
  }
  for (const auto& [name, entry] : v["commandes_donnees"].items()) {
    listed.insert(name);
    const auto* requirement = gate->requirement(name);
    ASSERT_NE(requirement, nullptr) << name;
    // Data commands require a session. A null permission in the file means none is demanded beyond
    // it.
    EXPECT_TRUE(requirement->session) << name;
    if (entry["permission"].is_null()) EXPECT_FALSE(requirement->permission) << name;
    else EXPECT_EQ(requirement->permission, permission_named(entry["permission"])) << name;
  }
  const auto names = gate->names();
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end())) << "a command missing from the vector file";
}

TEST(RoleVectors, GateAllowsOrRefusesEveryDataCommandPerRole) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  // One PIN serves the owner and every collaborator, so each unlock below uses the same value.
  const std::string pin = "246810";
  auto owner = gate->run("creer_proprietaire", {{"identifiant", "proprietaire"}, {"pin", pin}, {"structure", json::object()}}, "");
  ASSERT_TRUE(owner.ok) << owner.error;
  const json v = vectors();

  // `n` numbers the collaborators (`collab1`, `collab2`, …) so that each case gets its own
  // account.
  int n = 0;
  for (const auto& c : v["cas"]) {
    const std::string role = c["role"].is_string() ? c["role"].get<std::string>() : "";
    std::string session;
    // The owner case reuses the owner's session. A case whose `compte` is not true leaves
    // `session` empty, so its commands run without one.
    if (c["compte"] == true && role == "proprietaire") {
      session = owner.value["session"];
    } else if (c["compte"] == true) {
      // A collaborator written straight into the store, as the Team screen will.
      const std::string identifiant = "collab" + std::to_string(++n);
      // A fresh salt and the PIN's hash under it are stored as hex. `deverrouiller` then opens a
      // session for the collaborator exactly as for any stored account.
      const std::string sel = security::new_salt();
      t.store->write([&](store::Database& db) {
        comptes::write_account(db, {{"id", "id-" + identifiant}, {"identifiant", identifiant}, {"nom_complet", identifiant},
                                    {"role", role}, {"sel_hex", sel}, {"pin_hash_hex", security::credential_hash(pin, sel).value},
                                    {"actif", true}});
      });
      auto opened = gate->run("deverrouiller", {{"identifiant", identifiant}, {"pin", pin}}, "");
      ASSERT_TRUE(opened.ok) << opened.error;
      session = opened.value["session"];
    }
    for (const auto& [name, expected] : c["commandes"].items()) {
      // Arguments come from `commandes_donnees`, so every role runs a command with the same
      // request.
      const json& args = v["commandes_donnees"][name]["arguments"];
      auto result = gate->run(name, args, session);
      if (expected == true) {
        EXPECT_TRUE(result.ok) << role << " " << name << ": " << result.error;
      } else {
        EXPECT_FALSE(result.ok) << role << " " << name;
        // A refusal must carry the exact message from the file. `verrouille` is expected false
        // unless the case sets it.
        EXPECT_EQ(result.error, expected.get<std::string>()) << role << " " << name;
        EXPECT_EQ(result.verrouille, c.value("verrouille", false)) << role << " " << name;
      }
    }
  }
}

// A Wi-Fi device writes as the account its host authenticated, checked by the gate with the device
// actor of the role table; no account at all is refused the same way for every write.
TEST(RoleVectors, DeviceActorAllowsOrRefusesEachWriteTypePerRole) {
  const json v = vectors();
  for (const auto& c : v["cas"]) {
    const std::string role = c["role"].is_string() ? c["role"].get<std::string>() : "";
    // With no account the list stays empty, so every device write of that case is refused.
    std::vector<json> accounts;
    if (c["compte"] == true) accounts.push_back({{"id", "c1"}, {"identifiant", "Awa"}, {"role", role}, {"actif", true}});
    for (const auto& [type, expected] : c["appareil"].items()) {
      // The login is sent as lowercase "awa" against the stored "Awa". The lookup must match
      // regardless of case, and the returned `identifiant` is the stored spelling.
      auto actor = commandes::Gate::device_actor(accounts, "awa", type);
      if (expected == true) {
        ASSERT_TRUE(actor.ok) << role << " " << type << ": " << actor.error;
        EXPECT_EQ(actor.value.identifiant, "Awa") << "the account as stored, whatever the letter case sent";
      } else {
        EXPECT_FALSE(actor.ok) << role << " " << type;
        EXPECT_EQ(actor.error, expected.get<std::string>()) << role << " " << type;
      }
    }
    if (c["compte"] == true) {
      // Once the account is marked inactive, even an `upsert` is refused with the revocation
      // message, whatever the role.
      accounts[0]["actif"] = false;
      EXPECT_EQ(commandes::Gate::device_actor(accounts, "awa", "upsert").error, "Ce compte a été révoqué par le Propriétaire.")
          << role;
    }
  }
}

// The system actor runs the core's own commands and nothing else; no session reaches those.
TEST(RoleVectors, SystemActorAndItsCommandsStayApartFromSessions) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  auto owner = gate->run("creer_proprietaire", {{"identifiant", "proprietaire"}, {"pin", "246810"}, {"structure", json::object()}}, "");
  ASSERT_TRUE(owner.ok) << owner.error;
  const std::string session = owner.value["session"];
  const json system = vectors()["acteur_systeme"];
  EXPECT_EQ(gate->system_actor().identifiant, system["identifiant"]);
  EXPECT_EQ(roles::system_identifiant(), system["identifiant"]);
  // The system names, in order, must equal the file's `commandes` list.
  const auto names = gate->system_names();
  EXPECT_EQ(json(names), system["commandes"]);
  for (const std::string& name : names) {
    // A system command is unknown to session calls. Even the owner's session gets the same error
    // as for a name that does not exist.
    EXPECT_FALSE(gate->knows(name)) << name;
    auto refused = gate->run(name, json::object(), session);
    EXPECT_FALSE(refused.ok) << name;
    EXPECT_EQ(refused.error, commandes::unknown_command(name)) << name;
  }
  // In the other direction, `run_system` treats a data command, a session command and a
  // nonexistent name alike, as unknown.
  for (const char* name : {"lire_table", "creer_proprietaire", "inexistante"}) {
    auto refused = gate->run_system(name, {{"table", "menus_repas"}});
    EXPECT_EQ(refused.error, commandes::unknown_command(name)) << name;
  }
  auto snapshot = gate->run_system("instantane_partage", json::object());
  ASSERT_TRUE(snapshot.ok) << snapshot.error;
  EXPECT_TRUE(snapshot.value.contains("instantane"));
  // Passing back the `ecritures` count as `depuis` means nothing has been written since, so no
  // snapshot is built.
  auto unchanged = gate->run_system("instantane_partage", {{"depuis", snapshot.value["ecritures"]}});
  EXPECT_FALSE(unchanged.value.contains("instantane")) << "nothing built when the store did not change";
  EXPECT_FALSE(gate->run_system("journaliser_partage", {{"utilisateur", "x"}, {"action", "SUPPRESSION"}}).ok);
}

// Per-module access: each account of the table, written with its stored module list, runs or is refused
// each command and each device write as the vector file says; its modules are the ones listed there.
TEST(RoleVectors, GateAllowsOrRefusesEachModulePerRoleAndList) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  const std::string pin = "246810";
  auto owner = gate->run("creer_proprietaire", {{"identifiant", "proprietaire"}, {"pin", pin}, {"structure", json::object()}}, "");
  ASSERT_TRUE(owner.ok) << owner.error;
  const json v = vectors()["acces_modules"];
  // Guards against a missing or empty section, which would otherwise let the loop pass without
  // checking anything.
  ASSERT_FALSE(v["cas"].empty());
  int n = 0;
  for (const auto& c : v["cas"]) {
    const std::string role = c["role"];
    const std::string identifiant = "module" + std::to_string(++n);
    const std::string sel = security::new_salt();
    json account = {{"id", "id-" + identifiant}, {"identifiant", identifiant}, {"nom_complet", identifiant}, {"role", role},
                    {"sel_hex", sel}, {"pin_hash_hex", security::credential_hash(pin, sel).value}, {"actif", true}};
    // The module list is written only when the case gives one. A null list stores the account
    // without that member, and `modules_autorises` must then still yield the file's `autorises`.
    if (!c["modules"].is_null()) account[roles::module_member()] = c["modules"];
    t.store->write([&](store::Database& db) { comptes::write_account(db, account); });
    const std::string label = role + " " + c["modules"].dump();
    EXPECT_EQ(json(comptes::modules_autorises(account)), c["autorises"]) << label;

    auto opened = gate->run("deverrouiller", {{"identifiant", identifiant}, {"pin", pin}}, "");
    ASSERT_TRUE(opened.ok) << opened.error;
    const std::string session = opened.value["session"];
    for (const auto& step : c["commandes"]) {
      const std::string name = step["commande"];
      auto result = gate->run(name, step["arguments"], session);
      if (step["attendu"] == true) {
        EXPECT_TRUE(result.ok) << label << " " << step.dump() << ": " << result.error;
      } else {
        EXPECT_FALSE(result.ok) << label << " " << step.dump();
        EXPECT_EQ(result.error, step["attendu"].get<std::string>()) << label << " " << step.dump();
      }
    }
    for (const auto& step : c["appareil"]) {
      // Unlike the role test, the device actor here is given the exact identifiant and the table
      // of the write, so per-module refusals are checked for device writes too.
      auto actor = commandes::Gate::device_actor({account}, identifiant, step["type"].get<std::string>(),
                                                 step["table"].get<std::string>());
      if (step["attendu"] == true) EXPECT_TRUE(actor.ok) << label << " " << step.dump() << ": " << actor.error;
      else EXPECT_EQ(actor.error, step["attendu"].get<std::string>()) << label << " " << step.dump();
    }
  }
}
