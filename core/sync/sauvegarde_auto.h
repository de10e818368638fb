#pragma once
// The daily backup: once the owner turns it on, an Encrypted backup goes into a folder of their choice
// (a USB stick) at once, then at the first check of each new local day while the program runs; the
// last 7 stay. The key is drawn once from the passphrase typed at turn-on and kept in the store (never
// the passphrase), so the files on the stick open only with that passphrase, with the ordinary restore.
// The program's timer asks `verifier`; this decides whether a backup is due. A failed backup stays in
// the state the dashboard reads until one succeeds, and is journalled.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result/result.h"
#include "core/store/store.h"
#include "core/sync/dossier_sauvegardes.h"

namespace domelia::sync {

// A local wall-clock time, to the hour: the day a backup belongs to.
struct HeureCivile {
  int annee = 1970;
  int mois = 1;
  int jour = 1;
  int heure = 0;
  std::string date() const;  // "YYYY-MM-DD"
};
using HorlogeLocale = std::function<HeureCivile(std::chrono::system_clock::time_point)>;
// In this computer's time zone.
HeureCivile heure_civile_systeme(std::chrono::system_clock::time_point instant);

inline constexpr std::size_t kSauvegardesGardees = 7;
// The gate's system command the program's timer runs.
inline constexpr const char* kVerifierSauvegardeAuto = "verifier_sauvegarde_auto";
// Where the state lives (`meta`: never in a backup, a sync package or a snapshot).
inline constexpr const char* kCleSauvegardeAuto = "sauvegarde_automatique";

extern const char* const kDossierManquant;
extern const char* const kEchecPrefixe;

// "dml-sauvegarde-auto-YYYY-MM-DD.tavrim.json": sorts by day, and no other file has this shape.
std::string nom_sauvegarde_auto(const HeureCivile& jour);
bool est_sauvegarde_auto(std::string_view nom);
// Among `noms`, the daily backups beyond the newest `gardees`; nothing else is ever named.
std::vector<std::string> sauvegardes_en_trop(std::vector<std::string> noms, std::size_t gardees = kSauvegardesGardees);

// Whether the stored state `etat` calls for a backup at `maintenant`: turned on, none made this day,
// and, after a failure, not again within the hour it failed in.
bool sauvegarde_due(const nlohmann::json& etat, const HeureCivile& maintenant);

class SauvegardeAuto {
 public:
  explicit SauvegardeAuto(store::Store& store);

  // The program's folder access (once, before its timer starts); tests give their own.
  void brancher(DossierSauvegardes& dossier);
  void horloge(HorlogeLocale horloge);

  // Checks the folder, draws the key, keeps it with the folder, and makes the first backup at once:
  // {etat, message}. A folder that cannot be written, or a short passphrase, changes nothing.
  Result<nlohmann::json> activer(const std::string& dossier, const std::string& phrase, const std::string& acteur);
  // Forgets the key and the folder; the files already made stay where they are.
  Result<nlohmann::json> desactiver(const std::string& acteur);
  // {actif, dossier, derniere: {instant, fichier} | null, echec: {instant, message} | null}; never the key.
  nlohmann::json etat() const;
  // The timer's check: a backup when one is due. {faite} (and {etat} when one was tried).
  nlohmann::json verifier();

 private:
  nlohmann::json lire() const;
  // One backup into the stored folder now; the state and the journal record how it went.
  Status sauvegarder(nlohmann::json& etat, const HeureCivile& maintenant);

  store::Store& store_;
  DossierSauvegardes* dossier_ = nullptr;
  HorlogeLocale horloge_;
  std::mutex travail_;  // one backup, turn-on or turn-off at a time
};

}  // namespace domelia::sync
