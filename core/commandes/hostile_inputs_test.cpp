// Hostile inputs at every way into the store: nesting from a hundred to a hundred thousand levels,
// records that are not flat, versions past what a browser reads exactly. Each is refused with a
// sentence, the process lives on, and the store is exactly as it was.
#include <gtest/gtest.h>

#include "core/commandes/ecritures_appareils.h"
#include "core/commandes/gate.h"
#include "core/fiches/fiches.h"
#include "core/json/bornes.h"
#include "core/security/aes_gcm.h"
#include "core/security/pbkdf2.h"
#include "core/security/random.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/sync/sauvegarde.h"
#include "core/sync/test_state.h"

using namespace domelia;
using nlohmann::json;

namespace {

constexpr const char* kTable = "provisions_stocks";
constexpr const char* kPhrase = "phrase secrète";

std::string nested(std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// A backup the program can open, holding `content` as it is written (one PBKDF2 round: the file says so).
std::string backup_of(const std::string& content) {
  const auto salt = security::random_bytes(16);
  const auto iv = security::random_bytes(security::kGcmIvBytes);
  const auto sealed = security::aes256gcm_encrypt(security::pbkdf2_sha256(kPhrase, salt, 1, security::kAesKeyBytes), iv,
                                                  security::Bytes(content.begin(), content.end()));
  auto bytes = [](const security::Bytes& b) { return json(std::vector<int>(b.begin(), b.end())); };
  return json{{"version", 1}, {"iterations", 1}, {"sel", bytes(salt)}, {"iv", bytes(iv)}, {"donnees", bytes(sealed)}}.dump();
}

std::string package_of(const std::string& record) {
  return std::string("{\"tables\":{\"") + kTable + "\":[" + record + "]}}";
}

class HostileInputs : public ::testing::Test {
 protected:
  HostileInputs() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", {{"nomOrganisme", "Famille"}}}}, "");
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
    fiches::save_record(*t.store, kTable, {{"id", "riz"}, {"designation", "Riz"}}, "Maman");
  }
  commandes::CommandResult run(const std::string& name, const json& args) { return gate->run(name, args, session); }
  commandes::CommandResult restore(const std::string& content) {
    return run("restaurer_sauvegarde", {{"contenu", backup_of(content)}, {"phrase", kPhrase}});
  }
  commandes::CommandResult import_package(const std::string& text) { return run("importer_paquet_sync", {{"contenu", text}}); }

  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(HostileInputs, DeepNestingIsRefusedBeforeAnyParserAtEveryEntry) {
  const json before = testkit::store_state(*t.store);
  for (std::size_t depth : {100u, 1000u, 10000u, 100000u}) {
    const std::string deep = nested(depth);
    const std::string record = "{\"id\":\"x\",\"n\":" + deep + "}";
    // Bridge bodies, device bodies and the Wi-Fi state file all go through this one reading.
    EXPECT_TRUE(json_bounds::parse("{\"enregistrement\":" + record + "}").is_discarded()) << depth;
    EXPECT_TRUE(json_bounds::parse_ordered(deep).is_discarded()) << depth;
    struct Case {
      const char* what;
      commandes::CommandResult result;
    } cases[] = {
        {"backup record", restore(std::string("{\"") + kTable + "\":[" + record + "]}")},
        {"backup profile", restore("{\"structure\":{\"niveaux\":" + deep + "}}")},
        {"sync record", import_package(package_of(record))},
        {"sync tombstones", import_package("{\"tables\":{},\"tombstones\":" + deep + "}")},
    };
    for (const auto& c : cases) {
      EXPECT_FALSE(c.result.ok) << c.what << " at depth " << depth;
      EXPECT_FALSE(c.result.error.empty()) << c.what;
    }
  }
  EXPECT_EQ(testkit::store_state(*t.store), before);
}

TEST_F(HostileInputs, RecordsAndTheProfileAreFlatEverywhere) {
  const json before = testkit::store_state(*t.store);
  json deep = json::array();
  for (int i = 0; i < 40; ++i) deep = json::array({deep});  // within the reading bound, still not flat
  const json record = {{"id", "x"}, {"designation", "Mil"}, {"n", deep}};
  const std::string refusal = "Enregistrement refusé : le champ « n » n'est pas une valeur simple.";
  struct Case {
    const char* what;
    commandes::CommandResult result;
    std::string message;  // empty: any sentence
  } cases[] = {
      {"save", run("enregistrer", {{"table", kTable}, {"enregistrement", record}}), refusal},
      {"save, an object member", run("enregistrer", {{"table", kTable}, {"enregistrement", {{"id", "y"}, {"o", {{"a", 1}}}}}}),
       "Enregistrement refusé : le champ « o » n'est pas une valeur simple."},
      {"restore", restore(json{{kTable, {record}}}.dump()), sync::kBackupRefused},
      {"sync", import_package(package_of(record.dump())), ""},
      {"profile", run("enregistrer_structure", {{"structure", {{"nomOrganisme", "F"}, {"niveaux", {deep}}}}}),
       "Profil de la structure refusé : le champ « niveaux » n'est pas une valeur simple."},
      {"restored profile", restore(json{{"structure", {{"logo", {{"x", deep}}}}}}.dump()), ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.result.ok) << c.what;
    EXPECT_FALSE(c.result.error.empty()) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(c.result.error, c.message) << c.what;
    }
  }
  // An import creates nothing and says which line failed, with the same sentence.
  auto imported = run("importer_enregistrements", {{"table", kTable}, {"enregistrements", {record}}});
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(imported.value["crees"], 0);
  EXPECT_EQ(imported.value["echec"]["message"], "Enregistrement n° 1 non enregistré. " + refusal);
  // A device's write is held back, never applied.
  auto device = wifi::appliquer_ecritures_appareils(
      *gate, json::array({{{"type", "upsert"}, {"table", kTable}, {"op_uuid", "op-1"}, {"utilisateur", "Maman"}, {"record", record}}}));
  EXPECT_EQ(device.appliquees, 0u);
  EXPECT_EQ(device.restantes.size(), 1u);
  EXPECT_EQ(testkit::store_state(*t.store), before);
  // The profile keeps its one list of texts.
  EXPECT_TRUE(run("enregistrer_structure", {{"structure", {{"nomOrganisme", "F"}, {"niveaux", {"CP", "CE1"}}}}}).ok);
}

TEST_F(HostileInputs, VersionsStayWithinWhatABrowserReadsExactly) {
  const json before = testkit::store_state(*t.store);
  const std::int64_t top = json_bounds::kMaxVersion;
  for (const json& version : {json(top + 1), json(INT64_MAX), json(UINT64_MAX), json(-1), json(2.5), json("3")}) {
    const json record = {{"id", "riz"}, {"designation", "Riz volé"}, {"version_enregistrement", version}};
    auto imported = import_package(package_of(record.dump()));
    EXPECT_FALSE(imported.ok) << version;
    auto restored = restore(json{{kTable, {record}}}.dump());
    EXPECT_FALSE(restored.ok) << version;
  }
  EXPECT_EQ(testkit::store_state(*t.store), before);

  // At the top itself a record comes in, but a save that would pass it is refused, never wrapped.
  auto at_top = import_package(package_of(json{{"id", "riz"}, {"designation", "Riz"}, {"version_enregistrement", top}}.dump()));
  ASSERT_TRUE(at_top.ok) << at_top.error;
  const json stored = testkit::store_state(*t.store);
  auto saved = run("enregistrer", {{"table", kTable}, {"enregistrement", {{"id", "riz"}, {"designation", "Riz blanc"}}}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "Enregistrement refusé : la version doit être un entier de 0 à 9007199254740991.");
  EXPECT_EQ(testkit::store_state(*t.store), stored);
  EXPECT_EQ(store::read_record(*t.store, kTable, "riz")->at("version_enregistrement"), top);
}
