// The daily backup through the gate, with a folder in memory and the test's clock: when one is due,
// the seven kept, a failure kept for the dashboard and journalled, the key alone in the store, and a
// file that the ordinary restore opens with the passphrase.
#include "core/sync/sauvegarde_auto.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/commandes/gate.h"
#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The passphrase used for every turn-on. Later tests search the backup file and the store's bytes
// for it.
const std::string kPhrase = "manguier du jardin 1984";
// Used only as a name passed to the in-memory folder; no real path is touched.
const std::string kDossier = "/media/cle/Sauvegardes";

// A folder in memory: its files by name, and the failure the next writes meet, if any.
class DossierEnMemoire final : public sync::DossierSauvegardes {
 public:
  // While `absent` is set, every check fails with a message naming the folder, the same text the
  // tests expect back.
  Status verifier(const std::string& dossier) override {
    if (absent) return Status::failure("Le dossier « " + dossier + " » est introuvable.");
    return Status::success();
  }
  // While `panne` is non-empty, every write fails with that text and stores nothing.
  Status ecrire(const std::string&, const std::string& nom, const std::string& contenu) override {
    if (!panne.empty()) return Status::failure(panne);
    fichiers_[nom] = contenu;
    return Status::success();
  }
  // Names come from a std::map, so they are listed in sorted order.
  Result<std::vector<std::string>> fichiers(const std::string&) override {
    std::vector<std::string> noms;
    for (const auto& [nom, _] : fichiers_) noms.push_back(nom);
    return Result<std::vector<std::string>>::success(noms);
  }
  Status supprimer(const std::string&, const std::string& nom) override {
    fichiers_.erase(nom);
    return Status::success();
  }
  std::map<std::string, std::string> fichiers_;
  bool absent = false;
  std::string panne;
};

// The test's instants read in UTC: the local day of a computer set to UTC.
sync::HeureCivile en_utc(std::chrono::system_clock::time_point t) {
  // Reads the year, month, day and hour at offsets 0, 5, 8 and 11 of the ISO text.
  const std::string iso = store::format_instant(t);  // YYYY-MM-DDTHH:...
  return {std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)),
          std::stoi(iso.substr(11, 2))};
}

class AutoBackup : public ::testing::Test {
 protected:
  void SetUp() override { ouvrir(); }
  // A start of the program: a new gate over the same store.
  void ouvrir() {
    // The old gate is destroyed before a new one is made over the same store, just as a restart of
    // the program would do.
    gate.reset();
    gate = commandes::core_gate(*t.store);
    gate->sauvegarde_auto().brancher(dossier);
    gate->sauvegarde_auto().horloge(en_utc);
    // On a reopening the owner already exists, so creation is refused and the same identifier and
    // PIN unlock the store instead.
    auto opened = gate->run("creer_proprietaire", {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", json::object()}}, "");
    if (opened.ok) session = opened.value["session"];
    else session = gate->run("deverrouiller", {{"identifiant", "Maman"}, {"pin", "123456"}}, "").value["session"];
    ASSERT_FALSE(session.empty());
  }
  commandes::CommandResult run(const std::string& name, const json& args = json::object()) {
    return gate->run(name, args, session);
  }
  commandes::CommandResult activer(const std::string& phrase = kPhrase, const std::string& d = kDossier) {
    return run("activer_sauvegarde_auto", {{"dossier", d}, {"phrase", phrase}});
  }
  bool verifier() {
    // Runs the timer's system command without a session, as the program's timer does.
    auto r = gate->run_system(sync::kVerifierSauvegardeAuto, json::object());
    EXPECT_TRUE(r.ok) << r.error;
    return r.value.value("faite", false);
  }
  // Moves the clock to `heure`:`minute` UTC of the day after today.
  void lendemain(int heure, int minute = 0) {
    const auto ms = store::to_millis(t.now);
    // `ms % 86'400'000` is the time since the last UTC midnight, so subtracting it and adding a
    // day gives the next midnight. With heure 0 and minute 10, the clock lands at 00:10 the next
    // day.
    const auto minuit = ms - ms % 86'400'000 + 86'400'000;
    t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(minuit + heure * 3'600'000LL + minute * 60'000LL));
  }
  std::vector<std::string> journal_de(const std::string& action) {
    std::vector<std::string> out;
    // Looks at the latest 200 journal entries and keeps the details of those with the given
    // action.
    for (const auto& e : journal::latest(*t.store, 200))
      if (e.action == action) out.push_back(e.details);
    return out;
  }

  testkit::TempStore t;
  DossierEnMemoire dossier;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

// Each case is checked at hour 12 of one fixed day; `hier` and `aujourdhui` are the day before and
// that same day.
TEST(AutoBackupRules, DueOnlyOnceADayAndAtMostHourlyAfterAFailure) {
  const sync::HeureCivile midi{2026, 11, 24, 12};
  const json hier = {{"jour", "2026-11-23"}};
  const json aujourdhui = {{"jour", "2026-11-24"}};
  const struct {
    json etat;
    bool due;
    const char* pourquoi;
  } cas[] = {
      {json::object(), false, "never turned on"},
      {{{"actif", false}, {"derniere", hier}}, false, "turned off"},
      {{{"actif", true}, {"derniere", nullptr}}, true, "on, none made yet"},
      {{{"actif", true}, {"derniere", hier}}, true, "a new day"},
      {{{"actif", true}, {"derniere", aujourdhui}}, false, "already made today"},
      {{{"actif", true}, {"derniere", {{"jour", "2027-01-01"}}}}, true, "a clock set back: the day differs"},
      {{{"actif", true}, {"derniere", hier}, {"echec", {{"jour", "2026-11-24"}, {"heure", 12}}}}, false,
       "failed this very hour"},
      {{{"actif", true}, {"derniere", hier}, {"echec", {{"jour", "2026-11-24"}, {"heure", 11}}}}, true,
       "failed an hour ago: tried again"},
      {{{"actif", true}, {"derniere", hier}, {"echec", {{"jour", "2026-11-23"}, {"heure", 12}}}}, true,
       "failed yesterday at this hour"},
  };
  for (const auto& c : cas) EXPECT_EQ(sync::sauvegarde_due(c.etat, midi), c.due) << c.pourquoi;
}

// Names to ignore: a manual backup, a date one digit short, a word in place of a date, an extra
// extension, and an unrelated file.
TEST(AutoBackupRules, OnlyItsOwnNamesAreEverCountedOrRemoved) {
  std::vector<std::string> noms = {"dml-sauvegarde-1795508130123.tavrim.json",  // a manual backup
                                   "dml-sauvegarde-auto-2026-11-2.tavrim.json", "dml-sauvegarde-auto-notes.tavrim.json",
                                   "dml-sauvegarde-auto-2026-11-20.tavrim.json.partiel", "photos.jpg"};
  for (int jour = 10; jour <= 18; ++jour) noms.push_back(sync::nom_sauvegarde_auto({2026, 11, jour, 0}));
  // Nine daily names with seven kept: the two oldest come back, newest first.
  EXPECT_EQ(sync::sauvegardes_en_trop(noms),
            (std::vector<std::string>{"dml-sauvegarde-auto-2026-11-11.tavrim.json", "dml-sauvegarde-auto-2026-11-10.tavrim.json"}));
  // One daily backup is under the limit, and the other file is never named, so nothing is
  // returned.
  EXPECT_TRUE(sync::sauvegardes_en_trop({"photos.jpg", "dml-sauvegarde-auto-2026-11-10.tavrim.json"}).empty());
}

TEST_F(AutoBackup, MadeAtOnceThenAtTheFirstStartOrFirstHourOfEachNewDay) {
  auto on = activer();
  ASSERT_TRUE(on.ok) << on.error;
  EXPECT_EQ(on.value["message"], "Sauvegarde automatique activée : dml-sauvegarde-auto-2026-11-24.tavrim.json est enregistré.");
  EXPECT_EQ(dossier.fichiers_.size(), 1u);
  // The turn-on already recorded today's success, so the timer's check does nothing.
  EXPECT_FALSE(verifier()) << "made at turn-on: none again the same day";

  t.advance(10h);  // 18:15 the same day
  EXPECT_FALSE(verifier());

  lendemain(0, 10);  // the program left running past midnight
  // Crossing midnight makes the new day's backup due at the first check.
  EXPECT_TRUE(verifier());
  EXPECT_TRUE(dossier.fichiers_.count("dml-sauvegarde-auto-2026-11-25.tavrim.json"));
  t.advance(30min);
  EXPECT_FALSE(verifier()) << "no second one the same day";

  lendemain(14);  // stopped overnight, started again in the afternoon
  // A restart: the state lives in the store, so the new gate sees that today's backup is still
  // owed.
  ouvrir();
  EXPECT_TRUE(verifier());
  EXPECT_FALSE(verifier());
  EXPECT_EQ(dossier.fichiers_.size(), 3u);
  // Three successes: one at turn-on, one just after midnight, and one after the restart.
  EXPECT_EQ(journal_de("SAUVEGARDE_AUTO").size(), 3u);
  EXPECT_EQ(journal_de("ACTIVATION_SAUVEGARDE_AUTO").size(), 1u);

  auto off = run("desactiver_sauvegarde_auto");
  ASSERT_TRUE(off.ok) << off.error;
  lendemain(9);
  // Turned off, so no backup is due even on a new day.
  EXPECT_FALSE(verifier());
  EXPECT_EQ(run("etat_sauvegarde_auto").value,
            json({{"actif", false}, {"dossier", kDossier}, {"derniere", nullptr}, {"echec", nullptr}}));
}

TEST_F(AutoBackup, EightDaysLeaveTheSevenNewestAndOthersFilesUntouched) {
  dossier.fichiers_ = {{"dml-sauvegarde-1795508130123.tavrim.json", "manuelle"}, {"photos.jpg", "photo"}};
  // Turn-on writes the first daily file, and seven more days follow. That makes eight daily files,
  // so the turn-on day's file is pruned.
  ASSERT_TRUE(activer().ok);
  for (int jour = 1; jour < 8; ++jour) {
    lendemain(1);
    ASSERT_TRUE(verifier());
  }
  std::vector<std::string> noms;
  for (const auto& [nom, _] : dossier.fichiers_) noms.push_back(nom);
  // The manual backup and the photo survive next to the seven newest daily files, in the map's
  // sorted order.
  EXPECT_EQ(noms, (std::vector<std::string>{
                      "dml-sauvegarde-1795508130123.tavrim.json", "dml-sauvegarde-auto-2026-11-25.tavrim.json",
                      "dml-sauvegarde-auto-2026-11-26.tavrim.json", "dml-sauvegarde-auto-2026-11-27.tavrim.json",
                      "dml-sauvegarde-auto-2026-11-28.tavrim.json", "dml-sauvegarde-auto-2026-11-29.tavrim.json",
                      "dml-sauvegarde-auto-2026-11-30.tavrim.json", "dml-sauvegarde-auto-2026-12-01.tavrim.json",
                      "photos.jpg"}));
  EXPECT_EQ(dossier.fichiers_["photos.jpg"], "photo");
  EXPECT_EQ(dossier.fichiers_["dml-sauvegarde-1795508130123.tavrim.json"], "manuelle");
}

TEST_F(AutoBackup, AFailureIsKeptForTheDashboardJournalledOnceAndClearedByTheNextSuccess) {
  ASSERT_TRUE(activer().ok);
  const std::string plein = "Impossible d'écrire la sauvegarde : plus de place sur le disque.";
  dossier.panne = plein;
  lendemain(0, 5);
  // faite is true because a backup was tried, even though it failed.
  EXPECT_TRUE(verifier());
  auto etat = run("etat_sauvegarde_auto").value;
  EXPECT_EQ(etat["echec"]["message"], plein);
  EXPECT_EQ(etat["echec"]["instant"], "2026-11-25T00:05:00.000Z");
  // The failure does not touch derniere, so the previous success is still shown.
  EXPECT_EQ(etat["derniere"]["fichier"], "dml-sauvegarde-auto-2026-11-24.tavrim.json") << "the last good one still shown";

  t.advance(20min);
  // Twenty minutes later is still hour 0, the hour of the failure, so no retry happens.
  EXPECT_FALSE(verifier()) << "not tried again within the hour it failed in";
  t.advance(1h);
  dossier.panne.clear();
  dossier.absent = true;  // the stick taken out: another reason, journalled too
  // An hour later a retry is due. It fails for a different reason, which is journalled.
  EXPECT_TRUE(verifier());
  EXPECT_EQ(run("etat_sauvegarde_auto").value["echec"]["message"], "Le dossier « " + kDossier + " » est introuvable.");
  t.advance(1h);
  EXPECT_TRUE(verifier());  // the same reason an hour later: kept, not journalled again
  // The journal lists newest first. Each reason appears once, although the missing folder failed
  // in two hours.
  EXPECT_EQ(journal_de("ECHEC_SAUVEGARDE_AUTO"),
            (std::vector<std::string>{"Le dossier « " + kDossier + " » est introuvable.", plein}));

  dossier.absent = false;
  t.advance(1h);
  // A success clears the failure and records the new day's file.
  EXPECT_TRUE(verifier());
  etat = run("etat_sauvegarde_auto").value;
  EXPECT_TRUE(etat["echec"].is_null());
  EXPECT_EQ(etat["derniere"]["fichier"], "dml-sauvegarde-auto-2026-11-25.tavrim.json");
}

TEST_F(AutoBackup, TurningOnRefusesWhatCannotWorkAndChangesNothing) {
  dossier.absent = true;
  // Each refused turn-on below must leave no file, no active state and no journal entry.
  EXPECT_EQ(activer().error, "Le dossier « " + kDossier + " » est introuvable.");
  dossier.absent = false;
  // A folder of blanks trims to empty and gets its own message.
  EXPECT_EQ(activer(kPhrase, "   ").error, sync::kDossierManquant);
  // Five characters, one below the minimum.
  EXPECT_EQ(activer("court").error, "La phrase secrète doit contenir au moins 6 caractères.");
  EXPECT_TRUE(dossier.fichiers_.empty());
  EXPECT_FALSE(run("etat_sauvegarde_auto").value["actif"].get<bool>());
  EXPECT_TRUE(journal_de("ACTIVATION_SAUVEGARDE_AUTO").empty());
}

TEST_F(AutoBackup, TheStoreKeepsTheKeyNeverThePassphraseAndTheFileRestoresWithIt) {
  fiches::save_record(*t.store, "provisions_stocks", {{"designation", "Riz parfumé"}, {"quantite_stock", 12}}, "Maman");
  ASSERT_TRUE(activer().ok);
  const std::string fichier = dossier.fichiers_.at("dml-sauvegarde-auto-2026-11-24.tavrim.json");
  EXPECT_EQ(fichier.find(kPhrase), std::string::npos);
  const auto garde = store::read_setting(*t.store, store::KeyValueTable::meta, sync::kCleSauvegardeAuto).value();
  const std::string cle = garde.at("cle");
  // 64 hex characters encode the 32-byte key.
  EXPECT_EQ(cle.size(), 64u);
  EXPECT_EQ(run("etat_sauvegarde_auto").value.dump().find(cle), std::string::npos) << "the key never leaves the core";

  // Every byte the store holds on disk, its write-ahead log included.
  t.store->close();
  std::string disque;
  for (const auto* suffixe : {"", "-wal", "-shm"}) {
    std::ifstream in(t.file().string() + suffixe, std::ios::binary);
    disque.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Checks that the scan really sees store content; without this, finding no passphrase would
  // prove nothing.
  ASSERT_NE(disque.find("sauvegarde_automatique"), std::string::npos) << "the scan reads the store's bytes";
  EXPECT_EQ(disque.find(kPhrase), std::string::npos);
  // A fragment of the passphrase is searched for too, not only the whole phrase.
  EXPECT_EQ(disque.find("manguier"), std::string::npos);

  gate.reset();
  t.reopen();
  ouvrir();
  // The saved row is deleted, so only a successful restore can bring it back.
  fiches::delete_records(*t.store, "provisions_stocks", {store::read_records(*t.store, "provisions_stocks").at(0)["id"].get<std::string>()}, "Maman");
  // A wrong passphrase gets the generic refusal, and nothing is replaced.
  EXPECT_EQ(run("restaurer_sauvegarde", {{"contenu", fichier}, {"phrase", "une autre phrase"}}).error,
            "Phrase secrète incorrecte ou fichier de sauvegarde invalide.");
  auto restored = run("restaurer_sauvegarde", {{"contenu", fichier}, {"phrase", kPhrase}});
  ASSERT_TRUE(restored.ok) << restored.error;
  const auto rows = store::read_records(*t.store, "provisions_stocks");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["designation"], "Riz parfumé");
}
