/*
 * Runs the daily encrypted backup into a folder the owner chooses. activer checks the folder
 * through the attached DossierSauvegardes, derives a key once, and stores key, salt, count and
 * folder as one JSON state under kCleSauvegardeAuto in the meta table. It then makes the first
 * backup at once. verifier, called by the timer, reads that state and asks sauvegarde_due whether
 * today's backup is still owed; if so it calls sauvegarder. sauvegarder seals, writes, prunes old
 * daily files, and records the outcome in the same state and in the journal. The travail_ mutex
 * serialises these calls, and brancher must come first or no backup runs.
 */
#include "core/sync/sauvegarde_auto.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/journal/journal.h"
#include "core/roles/roles.h"
#include "core/security/hex.h"
#include "core/store/instant.h"
#include "core/store/settings.h"
#include "core/sync/sauvegarde.h"

namespace domelia::sync {

using nlohmann::json;

const char* const kDossierManquant = "Indiquez le dossier des sauvegardes automatiques.";
const char* const kEchecPrefixe = "La sauvegarde automatique a échoué : ";

namespace {

constexpr std::string_view kPrefixe = "dml-sauvegarde-auto-";
constexpr std::string_view kSuffixe = ".tavrim.json";
const char* const kSansDossier = "La sauvegarde automatique n'est pas disponible ici.";
const char* const kCleIllisible =
    "La clé de la sauvegarde automatique est illisible : désactivez-la puis activez-la de nouveau.";

// Gives an empty string when the member is missing or is not a string, so callers can compare it
// without checking first.
std::string texte(const json& objet, const char* membre) {
  auto it = objet.find(membre);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real boolean true counts; a string "true" or a number 1 reads as false.
bool vrai(const json& objet, const char* membre) {
  auto it = objet.find(membre);
  return it != objet.end() && it->is_boolean() && it->get<bool>();
}

// Returns a reference to a static null when the member is missing or not an object. Lookups can
// then be chained on it without copies, and the returned reference never dangles.
const json& membre_objet(const json& objet, const char* membre) {
  static const json rien;
  auto it = objet.find(membre);
  return it != objet.end() && it->is_object() ? *it : rien;
}

// Trims spaces, tabs, CR and LF at both ends. A string made only of blanks gives an empty string.
std::string sans_blancs(const std::string& s) {
  const auto debut = s.find_first_not_of(" \t\r\n");
  if (debut == std::string::npos) return {};
  return s.substr(debut, s.find_last_not_of(" \t\r\n") - debut + 1);
}

}  // namespace

std::string HeureCivile::date() const {
  char out[16] = {};
  // Zero-padded, so the dates sort correctly as text. The 16-byte buffer holds the 10 characters
  // and the terminating null for any four-digit year.
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", annee, mois, jour);
  return out;
}

HeureCivile heure_civile_systeme(std::chrono::system_clock::time_point instant) {
  // std::localtime shares one buffer in the C library: one caller at a time.
  static std::mutex mutex;
  const std::time_t secondes = std::chrono::system_clock::to_time_t(instant);
  std::lock_guard<std::mutex> hold(mutex);
  const std::tm* local = std::localtime(&secondes);
  // If localtime fails, the default HeureCivile is returned.
  if (!local) return {};
  // std::tm counts years from 1900 and months from 0, hence the offsets.
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour};
}

std::string nom_sauvegarde_auto(const HeureCivile& jour) {
  return std::string(kPrefixe) + jour.date() + std::string(kSuffixe);
}

// Accepts only the prefix, exactly 10 characters, and the suffix. Among the 10, positions 4 and 7
// must be dashes and the rest digits. A 9-character date, a word, or a trailing extra extension
// fails. Month and day ranges are not checked.
bool est_sauvegarde_auto(std::string_view nom) {
  if (nom.size() != kPrefixe.size() + 10 + kSuffixe.size()) return false;
  if (nom.substr(0, kPrefixe.size()) != kPrefixe || nom.substr(nom.size() - kSuffixe.size()) != kSuffixe) return false;
  const auto date = nom.substr(kPrefixe.size(), 10);
  for (std::size_t i = 0; i < date.size(); ++i) {
    const bool tiret = i == 4 || i == 7;
    if (tiret ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return false;
  }
  return true;
}

// Keeps only well-formed daily names and sorts them newest first, which works because the dates
// are zero-padded. It returns everything after the first `gardees`. With 9 daily names and gardees
// 7, the two oldest come back, newest of those first.
std::vector<std::string> sauvegardes_en_trop(std::vector<std::string> noms, std::size_t gardees) {
  noms.erase(std::remove_if(noms.begin(), noms.end(), [](const std::string& n) { return !est_sauvegarde_auto(n); }),
             noms.end());
  std::sort(noms.begin(), noms.end(), std::greater<>());
  if (noms.size() <= gardees) return {};
  return {noms.begin() + static_cast<std::ptrdiff_t>(gardees), noms.end()};
}

// A backup is due only when the state is active. It is not due when the last success's day equals
// today; any other day, earlier or later, makes it due. After a failure dated today, it is not due
// during the hour of that failure.
bool sauvegarde_due(const json& etat, const HeureCivile& maintenant) {
  if (!etat.is_object() || !vrai(etat, "actif")) return false;
  const auto aujourdhui = maintenant.date();
  if (texte(membre_objet(etat, "derniere"), "jour") == aujourdhui) return false;
  const json& echec = membre_objet(etat, "echec");
  if (texte(echec, "jour") == aujourdhui) {
    auto heure = echec.find("heure");
    if (heure != echec.end() && heure->is_number_integer() && heure->get<int>() == maintenant.heure) return false;
  }
  return true;
}

// Uses the system's local time until a test or caller swaps the clock through horloge().
SauvegardeAuto::SauvegardeAuto(store::Store& store) : store_(store), horloge_(heure_civile_systeme) {}

// Taken under the lock, so the folder access never changes while a backup or turn-on is running.
void SauvegardeAuto::brancher(DossierSauvegardes& dossier) {
  std::lock_guard<std::mutex> hold(travail_);
  dossier_ = &dossier;
}

void SauvegardeAuto::horloge(HorlogeLocale horloge) {
  std::lock_guard<std::mutex> hold(travail_);
  horloge_ = std::move(horloge);
}

// A missing or non-object stored value reads as an empty object, which sauvegarde_due treats as
// turned off.
json SauvegardeAuto::lire() const {
  auto stored = store::read_setting(store_, store::KeyValueTable::meta, kCleSauvegardeAuto);
  return stored && stored->is_object() ? *stored : json::object();
}

namespace {
// What the screens see of the stored state: never the key.
json vue_publique(const json& stored) {
  // Only the fields listed here reach the screens; the key, salt and count are never copied out.
  json out = {{"actif", vrai(stored, "actif")}, {"dossier", texte(stored, "dossier")}, {"derniere", nullptr},
              {"echec", nullptr}};
  if (const json& d = membre_objet(stored, "derniere"); !d.is_null())
    out["derniere"] = {{"instant", texte(d, "instant")}, {"fichier", texte(d, "fichier")}};
  // A failure is shown only while the feature is on. After turn-off the state holds no echec
  // anyway.
  if (const json& e = membre_objet(stored, "echec"); !e.is_null() && out["actif"].get<bool>())
    out["echec"] = {{"instant", texte(e, "instant")}, {"message", texte(e, "message")}};
  return out;
}
}  // namespace

json SauvegardeAuto::etat() const { return vue_publique(lire()); }

// Both callers hold travail_ and have checked that dossier_ is set, which this method needs. The
// state is changed in place and written back before returning.
Status SauvegardeAuto::sauvegarder(json& etat, const HeureCivile& maintenant) {
  const std::string dossier = texte(etat, "dossier");
  const std::string instant = store::format_instant(store_.now());
  const std::string nom = nom_sauvegarde_auto(maintenant);
  // The folder is checked first; its own error message becomes the failure that is recorded and
  // journalled.
  Status fait = dossier_->verifier(dossier);
  if (fait) {
    auto cle = security::from_hex(texte(etat, "cle"));
    auto sel = security::from_hex(texte(etat, "sel"));
    auto iterations = etat.find("iterations");
    // The stored key must decode from hex to 32 bytes and the salt to kBackupSaltBytes. The count
    // must be a JSON unsigned integer. Otherwise nothing is written and the failure asks the user
    // to turn the feature off and on again.
    if (!cle || !sel || cle->size() != 32 || sel->size() != kBackupSaltBytes || iterations == etat.end() ||
        !iterations->is_number_unsigned()) {
      fait = Status::failure(kCleIllisible);
    } else {
      // Seals under the kept key. The envelope names this salt and count, so the ordinary restore
      // can derive the same key from the passphrase.
      const auto fichier = seal_backup(store_, {*cle, *sel, iterations->get<unsigned>()});
      fait = dossier_->ecrire(dossier, nom, fichier.contenu);
    }
  }
  const std::string systeme = roles::system_identifiant();
  if (!fait) {
    // Journalled once for each new reason in a day: a stick left out all day is one entry, not 24.
    const json& avant = membre_objet(etat, "echec");
    if (texte(avant, "jour") != maintenant.date() || texte(avant, "message") != fait.error)
      journal::append(store_, systeme, "ECHEC_SAUVEGARDE_AUTO", dossier, fait.error);
    // The failure's hour is stored so that sauvegarde_due waits out this hour before trying again.
    etat["echec"] = {{"jour", maintenant.date()}, {"heure", maintenant.heure}, {"instant", instant}, {"message", fait.error}};
    store::write_setting(store_, store::KeyValueTable::meta, kCleSauvegardeAuto, etat);
    return fait;
  }
  // Only the files this feature names are ever removed; a file that will not go stays for next time.
  std::size_t supprimees = 0;
  // Pruning happens only after a successful write. If the folder cannot be listed, pruning is
  // skipped. The count covers only the deletions that succeeded.
  if (auto presents = dossier_->fichiers(dossier))
    for (const auto& ancien : sauvegardes_en_trop(presents.value))
      if (dossier_->supprimer(dossier, ancien)) ++supprimees;
  // derniere.jour is what stops further backups today. Clearing echec removes the failure from the
  // dashboard.
  etat["derniere"] = {{"jour", maintenant.date()}, {"instant", instant}, {"fichier", nom}};
  etat["echec"] = nullptr;
  store::write_setting(store_, store::KeyValueTable::meta, kCleSauvegardeAuto, etat);
  journal::append(store_, systeme, "SAUVEGARDE_AUTO", nom, "dossier=" + dossier + ";supprimees=" + std::to_string(supprimees));
  return fait;
}

Result<json> SauvegardeAuto::activer(const std::string& dossier_saisi, const std::string& phrase,
                                     const std::string& acteur) {
  std::lock_guard<std::mutex> hold(travail_);
  // No folder access has been attached with brancher, so nothing can be checked or written.
  if (!dossier_) return Result<json>::failure(kSansDossier);
  const std::string dossier = sans_blancs(dossier_saisi);
  if (dossier.empty()) return Result<json>::failure(kDossierManquant);
  // The folder's own error is returned as is, and nothing is stored.
  if (auto ouvert = dossier_->verifier(dossier); !ouvert) return Result<json>::from_failure(ouvert);
  auto cle = derive_backup_key(phrase);
  if (!cle) return Result<json>::from_failure(cle);
  json etat = {{"actif", true},
               {"dossier", dossier},
               {"cle", security::to_hex(cle.value.cle)},
               {"sel", security::to_hex(cle.value.sel)},
               {"iterations", cle.value.iterations},
               {"derniere", nullptr},
               {"echec", nullptr}};
  // The state is stored before the first backup. A failed first backup therefore still leaves the
  // feature on, and the timer retries it in a later hour.
  store::write_setting(store_, store::KeyValueTable::meta, kCleSauvegardeAuto, etat);
  journal::append(store_, acteur, "ACTIVATION_SAUVEGARDE_AUTO", dossier, "gardees=" + std::to_string(kSauvegardesGardees));
  const HeureCivile maintenant = horloge_(store_.now());
  const auto premiere = sauvegarder(etat, maintenant);
  const std::string message =
      premiere ? "Sauvegarde automatique activée : " + nom_sauvegarde_auto(maintenant) + " est enregistré."
               : "Sauvegarde automatique activée, mais la première sauvegarde a échoué : " + premiere.error;
  // Turn-on succeeds even when the first backup failed; the message and the returned state report
  // the failure.
  return Result<json>::success({{"etat", vue_publique(etat)}, {"message", message}});
}

Result<json> SauvegardeAuto::desactiver(const std::string& acteur) {
  std::lock_guard<std::mutex> hold(travail_);
  const json avant = lire();
  // The folder stays as a suggestion for the next turn-on; the key goes.
  const json etat = {{"actif", false}, {"dossier", texte(avant, "dossier")}};
  store::write_setting(store_, store::KeyValueTable::meta, kCleSauvegardeAuto, etat);
  // Journalled only when the feature was actually on, so turning off twice gives one entry.
  if (vrai(avant, "actif")) journal::append(store_, acteur, "DESACTIVATION_SAUVEGARDE_AUTO", texte(avant, "dossier"), "");
  return Result<json>::success({{"etat", vue_publique(etat)}, {"message", "Sauvegarde automatique désactivée."}});
}

json SauvegardeAuto::verifier() {
  std::lock_guard<std::mutex> hold(travail_);
  json etat = lire();
  const HeureCivile maintenant = horloge_(store_.now());
  // With no folder attached or nothing due, the check returns at once and writes nothing to the
  // store.
  if (!dossier_ || !sauvegarde_due(etat, maintenant)) return {{"faite", false}};
  const auto fait = sauvegarder(etat, maintenant);
  return {{"faite", true}, {"ok", fait.ok}, {"etat", vue_publique(etat)}};
}

}  // namespace domelia::sync
