// The daily backup on a real disk: a folder with an accented name, eight days that leave seven files
// and every other file where it was, nothing half-written left behind, and each folder that cannot
// take a backup refused with a sentence that names it.
#include "host/bridge/dossier_sauvegardes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include "core/commandes/gate.h"
#include "core/store/instant.h"
#include "core/store/test_store.h"
#include "core/sync/sauvegarde_auto.h"
#include "host/platform/folders.h"

using namespace domelia;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The same passphrase turns the automatic backup on and later opens the newest file with the
// ordinary restore.
const std::string kPhrase = "fromager de la cour";

// Lists every entry, folders included, by its UTF-8 name, so a leftover half-written file or a
// wrongly removed file shows up in the set comparison.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(platform::utf8_of(entry.path().filename()));
  return out;
}

// Serves as the backup's civil clock: it cuts the ISO text of format_instant by position (year at
// 0, month at 5, day at 8, hour at 11), so backup days follow UTC whatever the machine's time
// zone.
sync::HeureCivile in_utc(std::chrono::system_clock::time_point t) {
  const std::string iso = store::format_instant(t);
  return {std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)),
          std::stoi(iso.substr(11, 2))};
}

class DiskBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    // An accented name with a dash checks that a UTF-8 folder name reaches the disk intact.
    folder = t.folder / platform::path_from_utf8("Clé USB — Sauvegardes");
    fs::create_directories(folder);
    gate = commandes::core_gate(*t.store);
    // The disk folder and the clock are plugged in before the owner is created, so every backup in
    // the test goes through them.
    gate->sauvegarde_auto().brancher(local);
    gate->sauvegarde_auto().horloge(in_utc);
    // Creating the owner is run with an empty session; the session it returns is used by every
    // later run.
    session = gate->run("creer_proprietaire", {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", json::object()}}, "")
                  .value["session"];
    ASSERT_FALSE(session.empty());
  }
  commandes::CommandResult run(const std::string& name, const json& args = json::object()) {
    return gate->run(name, args, session);
  }
  commandes::CommandResult turn_on(const std::string& where) {
    return run("activer_sauvegarde_auto", {{"dossier", where}, {"phrase", kPhrase}});
  }
  // Reads faite from the system check, false when the answer lacks it.
  bool check() { return gate->run_system(sync::kVerifierSauvegardeAuto, json::object()).value.value("faite", false); }

  testkit::TempStore t;
  fs::path folder;
  bridge::DossierSauvegardesLocal local;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(DiskBackup, EightDaysKeepSevenFilesAndLeaveEveryOtherFileAlone) {
  // A name shaped like a manual backup, a photo and a name that shares the automatic prefix: the
  // rotation may neither count nor remove any of them.
  const std::set<std::string> others = {"dml-sauvegarde-1795508130123.tavrim.json", "photos de Noël.jpg",
                                        "dml-sauvegarde-auto-brouillon.tavrim.json"};
  for (const auto& name : others) std::ofstream(folder / platform::path_from_utf8(name)) << "à garder";
  fs::create_directories(folder / "dml-sauvegarde-auto-2020-01-01.tavrim.json");  // a folder with the name: not ours

  auto on = turn_on(platform::utf8_of(folder));
  ASSERT_TRUE(on.ok) << on.error;
  // The day of turning on plus seven advanced days make eight days; only the seven newest
  // automatic files may remain, so exactly the oldest must go.
  for (int day = 1; day < 8; ++day) {
    t.advance(std::chrono::hours(24));
    ASSERT_TRUE(check());
  }
  std::set<std::string> expected = others;
  expected.insert("dml-sauvegarde-auto-2020-01-01.tavrim.json");
  for (int day = 25; day <= 30; ++day) expected.insert("dml-sauvegarde-auto-2026-11-" + std::to_string(day) + ".tavrim.json");
  expected.insert("dml-sauvegarde-auto-2026-12-01.tavrim.json");
  EXPECT_EQ(names_in(folder), expected) << "seven backups, nothing half-written, nothing else removed";
  for (const auto& name : others) {
    std::ifstream in(folder / platform::path_from_utf8(name));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "à garder") << name;
  }

  // The newest file opens with the ordinary restore and the passphrase.
  std::ifstream in(folder / "dml-sauvegarde-auto-2026-12-01.tavrim.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto restored = run("restaurer_sauvegarde", {{"contenu", text}, {"phrase", kPhrase}});
  EXPECT_TRUE(restored.ok) << restored.error;
}

TEST_F(DiskBackup, AFolderThatCannotTakeABackupIsRefusedByName) {
  std::ofstream(t.folder / "fichier.txt") << "x";
  const std::string missing = platform::utf8_of(t.folder / platform::path_from_utf8("débranchée"));
  const std::string file = platform::utf8_of(t.folder / "fichier.txt");
  struct Case {
    std::string folder;
    std::string message;
  };
  // Each case reaches one branch of verifier: a missing folder, a plain file, a relative name, and
  // on systems other than Windows a folder where nobody can create a file.
  std::vector<Case> cases = {
      {missing, "Le dossier « " + missing + " » est introuvable : branchez la clé USB ou choisissez un autre dossier."},
      {file, "« " + file + " » n'est pas un dossier."},
      {"Sauvegardes", "Indiquez le chemin complet du dossier (par exemple E:\\Sauvegardes ou /media/cle/Sauvegardes)."},
  };
#ifndef _WIN32
  // A folder nobody may create a file in, root included.
  cases.push_back({"/sys", "Impossible d'écrire dans le dossier « /sys » : accès refusé."});
#endif
  for (const auto& c : cases) EXPECT_EQ(turn_on(c.folder).error, c.message) << c.folder;
  // No refused folder may leave the automatic backup switched on.
  EXPECT_FALSE(run("etat_sauvegarde_auto").value["actif"].get<bool>());
}

TEST_F(DiskBackup, AStickTakenOutIsReportedAndTheNextDayCatchesUp) {
  ASSERT_TRUE(turn_on(platform::utf8_of(folder)).ok);
  // Removing the folder stands for a USB stick pulled out; the next check still answers faite
  // while the failure is kept with the folder's sentence.
  fs::remove_all(folder);
  t.advance(std::chrono::hours(24));
  EXPECT_TRUE(check());
  const auto state = run("etat_sauvegarde_auto").value;
  EXPECT_EQ(state["echec"]["message"], "Le dossier « " + platform::utf8_of(folder) +
                                           " » est introuvable : branchez la clé USB ou choisissez un autre dossier.");
  fs::create_directories(folder);
  // One hour later, with the folder back, the check writes the missed backup and clears the
  // failure; the file from the day of turning on went with the removed folder, so exactly one file
  // is left.
  t.advance(std::chrono::hours(1));
  EXPECT_TRUE(check());
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"dml-sauvegarde-auto-2026-11-25.tavrim.json"}));
  EXPECT_TRUE(run("etat_sauvegarde_auto").value["echec"].is_null());
}
