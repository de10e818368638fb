#pragma once
// Local Wi-Fi sharing, run by the core: the owner's toggle, the devices shown and revoked, and the
// pull cycle. It reaches the store only through the gate's system commands, as the system actor. Every 2 seconds while sharing is on (and on request), one cycle pulls the devices'
// writes from the host and applies them, stores the accounts and invitation states the host
// changed, and hands the host what changed since its last publish (the whole snapshot at the start of
// sharing, or when the store cannot tell what changed). The cycle runs on its own
// thread, whether or not the principal is unlocked; a guard keeps two cycles from overlapping. What
// the host accepted is confirmed to it only once stored, so its queue file keeps the rest across a
// power cut; at attach time, what it kept from the last run is applied first.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/equipe/partage.h"
#include "core/wifi/porte.h"
#include "core/wifi/serveur.h"
#include "core/result/result.h"
#include "core/catalogue/regles.h"

namespace domelia::wifi {

inline constexpr std::uint16_t kPortWifi = regles::wifi::port;
inline constexpr std::chrono::milliseconds kPeriodeCycle{2000};

extern const char* const kMessageSansServeur;

// The gate's system commands the controller runs (core/commandes/wifi_commands.cpp).
// instantane_partage {depuis?, revoir?, equipe?} -> {ecritures, instantane | difference}: what to hand
// the host and the store's change point it was read at (core/wifi/instantane.h): nothing when the
// point is still `depuis` and nothing is to be looked at again, what changed since `depuis` when the
// store can tell, the whole snapshot otherwise.
inline constexpr const char* kInstantanePartage = "instantane_partage";
// ecritures_refusees_partage {} -> the last device writes the journal holds as refused, newest first.
inline constexpr const char* kRefusPartage = "ecritures_refusees_partage";
// journaliser_partage {utilisateur, action, cible, details}: what the owner did to sharing, in the
// journal (start, stop, a device revoked).
inline constexpr const char* kJournalPartage = "journaliser_partage";
// partage_memorise {} -> {actif, port}: whether sharing was on when the program stopped, and its port.
inline constexpr const char* kMemoirePartage = "partage_memorise";
// memoriser_partage {actif, port}: kept in the store at each start and stop of sharing.
inline constexpr const char* kMemoriserPartage = "memoriser_partage";

class Controleur final : public equipe::PartageWifi {
 public:
  explicit Controleur(const PorteSysteme& porte);
  ~Controleur() override;
  Controleur(const Controleur&) = delete;
  Controleur& operator=(const Controleur&) = delete;

  // Attaches the program's Wi-Fi host (once). With `minuterie`, the cycle runs every 2 s on a thread
  // of its own; without, only when asked (tests drive it by hand). Sharing that was on when the
  // program stopped, however it stopped, starts again here, before anyone unlocks, on the same port
  // when it is free.
  void brancher(ServeurWifi& serveur, bool minuterie = true);

  // What the Team screen shows: {natif, actif, ip, port, url_base, revision, sessions,
  // ecritures_appareils, en_attente, reprise}; `reprise` says how sharing came back with the program
  // ({ok, message}), null when it did not have to. Each session names its device by `poignee`, never a token.
  [[nodiscard]] nlohmann::json etat() const;
  // Starts or stops sharing for the owner `acteur`: {etat, message}, or the French refusal.
  Result<nlohmann::json> basculer(const std::string& acteur);
  // Revokes one device by its handle: {etat, message}.
  Result<nlohmann::json> revoquer(const std::string& poignee, const std::string& acteur);

  // One pull cycle now, on the caller's thread. False when it did not run: no host, sharing off, or
  // another cycle under way.
  bool cycle();

  // equipe::PartageWifi
  [[nodiscard]] std::string url_base() const override;
  void publier_maintenant() override;
  // Asks the cycle's thread for a cycle now (the caller does not wait).
  void tirer_maintenant() override;
  void prendre_ecritures_de(const std::string& compte_id) override;
  void prendre_ecritures() override;

 private:
  bool actif() const;
  // Starts the host on `port` with a fresh snapshot: its status, or the listener's refusal.
  Result<nlohmann::json> demarrer(std::uint16_t port);
  void reprendre();
  // Hands the host what changed since the last publish; with `force`, the accounts and invitations
  // too, even when nothing else changed.
  void publier(bool force);
  void boucle();
  void redemarrer_minuterie();
  struct Prise {
    bool recu = false;   // the host handed over something new
    bool reste = false;  // writes wait to be tried again
  };
  // Pulls what the host accepted and applies it, with the writes waiting from before first; confirms
  // to the host what is stored or journalled. One at a time (`application_`), not held while a
  // snapshot is built: a revocation during a long publish takes in the pending writes at once.
  Prise prendre();
  // Runs a system command of the gate; its refusal is thrown.
  nlohmann::json systeme(const char* commande, const nlohmann::json& args = nlohmann::json::object()) const;
  void journaliser(const std::string& acteur, const char* action, const std::string& cible, const std::string& details);
  // Keeps in the store whether sharing is on, and on the port `statut` names.
  void memoriser(bool actif, const nlohmann::json& statut);

  const PorteSysteme& porte_;
  ServeurWifi* serveur_ = nullptr;
  std::atomic<bool> partage_{false};  // started by this controller and not stopped since
  std::atomic<bool> garde_{false};    // a cycle is running
  std::atomic<std::uint64_t> ecritures_{0};
  nlohmann::json reprise_;  // set once, in `brancher`, before the cycle's thread starts

  std::mutex publication_;  // one snapshot built and handed over at a time
  std::uint64_t publie_ = 0;
  bool jamais_publie_ = true;

  std::mutex application_;
  mutable std::mutex attente_mutex_;
  nlohmann::json en_attente_ = nlohmann::json::array();  // device writes to try again first
  // What devices wrote since the last publish, applied or not: the host shows the device's version
  // until it is handed the stored one. (table, id) of records; whether accounts or invitations came.
  std::set<std::pair<std::string, std::string>> a_revoir_;
  bool equipe_a_revoir_ = false;

  std::mutex fil_mutex_;
  std::condition_variable reveil_;
  bool arret_ = false;
  bool maintenant_ = false;
  bool redemarrer_ = false;
  std::thread fil_;
};

}  // namespace domelia::wifi
