// The Encrypted backup: its file, its round trip, and every way a file is refused without a write.
#include "core/sync/sauvegarde.h"

#include <gtest/gtest.h>

#include "core/fiches/fiches.h"
#include "core/security/aes_gcm.h"
#include "core/security/pbkdf2.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"
#include "core/sync/test_state.h"

using namespace domelia;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The one passphrase for every export, seal and restore here; the refusal tests change it by a
// trailing space or by the case of one letter.
const std::string kPhrase = "baobab du quartier";

class Backup : public ::testing::Test {
 protected:
  // Seeds one structure setting, two stock records (one flagged `est_exemple`) and one menu saved
  // with a trailing `true`, which the export carries as `est_formation`.
  void SetUp() override {
    store::write_setting(*t.store, store::KeyValueTable::parametres, "structure", {{"nomOrganisme", "Famille Okemba"}});
    fiches::save_record(*t.store, "provisions_stocks", {{"designation", "Riz parfumé"}, {"quantite_stock", 12}}, "maman");
    fiches::save_record(*t.store, "provisions_stocks", {{"designation", "Huile"}, {"est_exemple", true}}, "maman");
    fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Saka-saka"}}, "maman", true);
  }
  // Uses EXPECT rather than ASSERT, so a failed export is recorded and the test goes on with
  // whatever value came back.
  sync::SavedText exported() {
    auto file = sync::export_backup(*t.store, kPhrase);
    EXPECT_TRUE(file.ok) << file.error;
    return file.value;
  }
  // An Encrypted backup of any content, sealed as the export does.
  std::string sealed(const json& content, bool with_iterations = true) {
    const std::string plain = content.dump();
    // The salt and IV are fixed here rather than random, since these tests only need the content
    // to decrypt.
    const security::Bytes salt(16, 7), iv(12, 9);
    auto data = security::aes256gcm_encrypt(security::pbkdf2_sha256(kPhrase, salt, 600000, 32), iv,
                                            security::Bytes(plain.begin(), plain.end()));
    // Only `version`, `sel`, `iv` and `donnees` are written, without `algorithme` or `kdf`; the
    // restore still accepts such a file, as the last test shows.
    json file = {{"version", 1}, {"sel", salt}, {"iv", iv}, {"donnees", data}};
    if (with_iterations) file["iterations"] = 600000;
    return file.dump();
  }
  // The whole store state is compared, including the journal's length, so a refused restore must
  // not even add a journal entry.
  void expect_refused(const std::string& text, const std::string& phrase = kPhrase) {
    const auto before = testkit::store_state(*t.store);
    auto restored = sync::restore_backup(*t.store, text, phrase, "maman");
    EXPECT_FALSE(restored.ok);
    EXPECT_EQ(restored.error, sync::kBackupRefused);
    EXPECT_EQ(testkit::store_state(*t.store), before);
  }
  testkit::TempStore t;
};

}  // namespace

TEST_F(Backup, FileHasItsMembersInOrderOneArrayElementPerLineAndItsName) {
  auto file = exported();
  EXPECT_EQ(file.nom_fichier, "dml-sauvegarde-1795508130123.tavrim.json");
  // `ordered_json` keeps the members in file order; plain `json` would sort them by key, and the
  // order check below would mean nothing.
  auto parsed = ordered_json::parse(file.contenu);
  std::vector<std::string> members;
  for (const auto& [k, v] : parsed.items()) members.push_back(k);
  EXPECT_EQ(members, (std::vector<std::string>{"version", "algorithme", "kdf", "iterations", "sel", "iv", "donnees"}));
  EXPECT_EQ(parsed["algorithme"], "AES-256-GCM");
  EXPECT_EQ(parsed["kdf"], "PBKDF2-SHA-256");
  EXPECT_EQ(parsed["iterations"], 600000);
  EXPECT_EQ(parsed["sel"].size(), 16u);
  EXPECT_EQ(parsed["iv"].size(), 12u);
  // The file is indented by two spaces, and each array element sits on a line of its own at four
  // spaces.
  EXPECT_EQ(file.contenu.substr(0, 18), "{\n  \"version\": 1,\n");
  EXPECT_NE(file.contenu.find("\"sel\": [\n    "), std::string::npos);
  // The passphrase text must not appear anywhere in the file.
  EXPECT_EQ(file.contenu.find(kPhrase), std::string::npos);

  auto content = sync::decrypt_backup(file.contenu, kPhrase);
  ASSERT_TRUE(content.ok);
  auto plain = ordered_json::parse(content.value.dump());
  EXPECT_EQ(content.value["application"], "com.tavrim.domelia");
  EXPECT_EQ(content.value["structure"]["nomOrganisme"], "Famille Okemba");
  EXPECT_EQ(content.value["provisions_stocks"].size(), 2u);
  EXPECT_EQ(content.value["menus_repas"][0]["est_formation"], true);
}

TEST_F(Backup, TwoExportsDifferAndBothRestoreTheSameRecords) {
  const auto before = testkit::store_state(*t.store);
  auto first = exported();
  auto second = exported();
  // Each export draws a new salt and IV, so two exports of the same store differ in all three
  // encrypted members.
  EXPECT_NE(first.contenu, second.contenu);
  EXPECT_NE(json::parse(first.contenu)["sel"], json::parse(second.contenu)["sel"]);
  EXPECT_NE(json::parse(first.contenu)["iv"], json::parse(second.contenu)["iv"]);

  // Each pass changes the store in three ways (adds a budget record, deletes a stock, renames the
  // structure) and then expects the restore to undo all three.
  for (const auto* file : {&first, &second}) {
    fiches::save_record(*t.store, "budget_foyer", {{"reference_mvt", "MVT-9"}}, "maman");
    fiches::delete_records(*t.store, "provisions_stocks",
                          {store::read_records(*t.store, "provisions_stocks")[0]["id"].get<std::string>()}, "maman");
    store::write_setting(*t.store, store::KeyValueTable::parametres, "structure", {{"nomOrganisme", "Autre"}});
    auto restored = sync::restore_backup(*t.store, file->contenu, kPhrase, "maman");
    ASSERT_TRUE(restored.ok) << restored.error;
    EXPECT_EQ(restored.value.tables, 5u);
    // `lignes` counts the three seeded records: two stocks and one menu.
    EXPECT_EQ(restored.value.lignes, 3u);
    EXPECT_EQ(restored.value.structure["nomOrganisme"], "Famille Okemba");
    auto after = testkit::store_state(*t.store);
    for (const char* table : {"provisions_stocks", "menus_repas", "budget_foyer", "structure"})
      EXPECT_EQ(after[table], before[table]) << table;
    // Deletion markers stay (the same record went twice); the restore adds its own journal entry.
    EXPECT_EQ(after["tombstones"].size(), 1u);
    EXPECT_EQ(journal::latest(*t.store, 1)[0].action, "RESTAURATION_SAUVEGARDE");
    EXPECT_EQ(journal::latest(*t.store, 1)[0].details, "tables=5;lignes=3");
  }
}

TEST_F(Backup, EveryAlteredOrForeignFileIsRefusedAndWritesNothing) {
  const auto file = exported();
  const auto parsed = json::parse(file.contenu);
  for (const char* member : {"donnees", "iv", "sel"}) {
    // Flips the first and the last byte of each of the three byte arrays.
    for (std::size_t at : {std::size_t(0), parsed[member].size() - 1}) {
      json altered = parsed;
      // XOR with 1 keeps the value between 0 and 255, so only the failed decryption can refuse the
      // file, not the byte range.
      altered[member][at] = altered[member][at].get<int>() ^ 1;
      SCOPED_TRACE(std::string(member) + " byte " + std::to_string(at));
      // `dump(2)` writes the altered file in the export's own indentation.
      expect_refused(altered.dump(2));
    }
  }
  expect_refused(file.contenu, kPhrase + " ");
  expect_refused(file.contenu, "baobab du quartieR");
  // Half of the file is not valid JSON.
  expect_refused(file.contenu.substr(0, file.contenu.size() / 2));
  // Valid JSON of another format, with none of the backup's members.
  expect_refused(R"({"version_format": 1, "tables": {}, "tombstones": []})");
  expect_refused("pas du JSON");
  json short_data = parsed;
  short_data["donnees"] = json::array({1, 2, 3});
  expect_refused(short_data.dump());
  json wrong_byte = parsed;
  // 256 does not fit in a byte, so the file is refused before any decryption.
  wrong_byte["donnees"][0] = 256;
  expect_refused(wrong_byte.dump());
  // Decrypted, but not a Backup content, or a record that could not be stored.
  expect_refused(sealed(json::array({1, 2})));
  expect_refused(sealed({{"provisions_stocks", json::array({{{"designation", "sans id"}}})}}));
}

TEST_F(Backup, PassphraseShorterThanSixCharactersIsRefusedBeforeAnyWork) {
  // Both the export and the restore check the passphrase length first and return
  // `kShortPassphrase`.
  EXPECT_EQ(sync::export_backup(*t.store, "abcde").error, sync::kShortPassphrase);
  EXPECT_EQ(sync::restore_backup(*t.store, exported().contenu, "abcde", "maman").error, sync::kShortPassphrase);
  // Six characters, counted as typed rather than as bytes.
  EXPECT_TRUE(sync::export_backup(*t.store, "éééééé").ok);
}

// The content holds only two modules and no `iterations` member: the restore still succeeds, which
// shows that 600000, the count the seal used, is taken when the member is missing.
TEST_F(Backup, MissingModuleKeepsItsRecordsEmptyListEmptiesOneAndIterationsDefault) {
  const auto menus = store::read_records(*t.store, "menus_repas");
  auto restored = sync::restore_backup(
      *t.store, sealed({{"provisions_stocks", json::array()}, {"budget_foyer", json::array()}}, false), kPhrase, "maman");
  ASSERT_TRUE(restored.ok) << restored.error;
  // `tables` counts the two modules present in the content, not the catalogue's modules.
  EXPECT_EQ(restored.value.tables, 2u);
  EXPECT_EQ(restored.value.lignes, 0u);
  // With no `structure` in the content, the returned structure is null and the stored setting
  // stays as it was.
  EXPECT_TRUE(restored.value.structure.is_null());
  EXPECT_TRUE(store::read_records(*t.store, "provisions_stocks").empty());
  // `menus_repas` is absent from the content, so its records are left untouched.
  EXPECT_EQ(store::read_records(*t.store, "menus_repas"), menus);
  EXPECT_EQ(store::read_setting(*t.store, store::KeyValueTable::parametres, "structure")->at("nomOrganisme"),
            "Famille Okemba");
}
