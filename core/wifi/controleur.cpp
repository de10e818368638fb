/*
 * Stands between the program's Wi-Fi host (`ServeurWifi`) and the store, which it reaches only
 * through `PorteSysteme` system commands. `prendre` pulls the writes the host accepted, adds them
 * after the writes still pending, applies them, and confirms their `seq` numbers to the host.
 * `publier` asks the store for what changed since `publie_` and hands it to the host. `boucle`
 * runs `cycle` on its own thread every period or when woken. `attente_mutex_` guards the pending
 * writes and the keys to look at again; `publication_` lets only one of `demarrer` or `publier`
 * run at a time, and `application_` lets only one `prendre` run at a time.
 */
#include "core/wifi/controleur.h"

#include <algorithm>
#include <stdexcept>

#include "core/comptes/comptes.h"
#include "core/roles/roles.h"
#include "core/wifi/ecritures.h"

namespace domelia::wifi {

using nlohmann::json;

// The message `basculer` returns with success when no host is attached.
const char* const kMessageSansServeur =
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En "
    "aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";

namespace {

// Returns an empty string for a non-object, a missing key or a non-string value, so callers can
// compare and concatenate the result without checks.
std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real JSON `true` counts; the string "true" or the number 1 give false.
bool is_true(const json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A session as the Team screen may see it: the device's handle, never anything to sign in with.
json session_visible(const json& s) {
  // `poignee` carries the session's `token` value, and `revoquer` matches it back against the
  // host's sessions.
  json out = {{"poignee", text_of(s, "token")},
              {"compte_id", text_of(s, "compte_id")},
              {"identifiant", text_of(s, "identifiant")},
              {"nom_complet", text_of(s, "nom_complet")},
              {"role", text_of(s, "role")},
              {"device_label", text_of(s, "device_label")},
              {"derniere_activite_ms", nullptr}};
  // Stays null unless the host gave an integer.
  if (auto it = s.find("derniere_activite_ms"); it != s.end() && it->is_number_integer()) out["derniere_activite_ms"] = *it;
  return out;
}

// Collects the `seq` of each object entry that has one as an unsigned integer; entries without one
// are never confirmed to the host.
std::vector<std::uint64_t> numeros(const json& entrees) {
  std::vector<std::uint64_t> out;
  for (const json& e : entrees)
    if (auto it = e.find("seq"); e.is_object() && it != e.end() && it->is_number_unsigned()) out.push_back(*it);
  return out;
}

}  // namespace

// Keeps a reference only, so the gate must outlive the controller.
Controleur::Controleur(const PorteSysteme& porte) : porte_(porte) {}

// Turns a refused command into a `runtime_error` carrying the gate's message; every caller here
// catches `std::exception`.
json Controleur::systeme(const char* commande, const json& args) const {
  auto done = porte_.run_system(commande, args);
  if (!done) throw std::runtime_error(done.error);
  return std::move(done.value);
}

void Controleur::memoriser(bool actif, const json& statut) {
  // Falls back to `kPortWifi` when `statut` names no port; for example, a stop calls
  // `memoriser(false, {})` and so stores `kPortWifi`.
  std::uint16_t port = kPortWifi;
  if (auto it = statut.find("port"); statut.is_object() && it != statut.end() && it->is_number_unsigned())
    port = it->get<std::uint16_t>();
  systeme(kMemoriserPartage, {{"actif", actif}, {"port", port}});
}

void Controleur::journaliser(const std::string& acteur, const char* action, const std::string& cible,
                             const std::string& details) {
  systeme(kJournalPartage, {{"utilisateur", acteur}, {"action", action}, {"cible", cible}, {"details", details}});
}

Controleur::~Controleur() {
  {
    // `arret_` is set under the mutex, so the thread's wait predicate cannot miss it between its
    // check and its sleep.
    std::lock_guard l(fil_mutex_);
    arret_ = true;
  }
  reveil_.notify_all();
  if (fil_.joinable()) fil_.join();
  // The host's write callback is cleared only after the thread is joined, so the host no longer
  // calls into this object once it is gone.
  if (serveur_) serveur_->quand_ecriture({});
}

void Controleur::brancher(ServeurWifi& serveur, bool minuterie) {
  // A second call is ignored, even with another host.
  if (serveur_) return;
  serveur_ = &serveur;
  // What the host accepted before the last stop and the store did not take yet: applied first.
  try {
    prendre();
  } catch (const std::exception&) {
    // Still in the host's queue file: the next cycle, or the next start, tries again.
  }
  // Sharing resumes only after the writes kept from the last run have been applied, so the first
  // snapshot already contains them.
  reprendre();
  if (!minuterie) return;
  // The thread starts only after `reprise_` is set, so it never sees that field change.
  fil_ = std::thread([this] { boucle(); });
  // Each write the host accepts wakes the cycle at once instead of waiting up to 2 s.
  serveur.quand_ecriture([this] { tirer_maintenant(); });
}

Result<json> Controleur::demarrer(std::uint16_t port) {
  std::lock_guard l(publication_);
  std::set<std::pair<std::string, std::string>> revoir;
  {
    std::lock_guard a(attente_mutex_);
    // A full snapshot covers every record, so the keys to look at again are dropped; if the start
    // fails, they are merged back.
    revoir = std::move(a_revoir_);
    a_revoir_.clear();
    equipe_a_revoir_ = false;
  }
  json instantane = systeme(kInstantanePartage);
  auto started = serveur_->demarrer(port, std::move(instantane["instantane"]));
  if (!started) {
    std::lock_guard a(attente_mutex_);
    a_revoir_.merge(revoir);
    return started;
  }
  // Later publishes ask only for what changed since this snapshot's change point.
  publie_ = instantane["ecritures"].get<std::uint64_t>();
  jamais_publie_ = false;
  return started;
}

void Controleur::reprendre() {
  try {
    const json memoire = systeme(kMemoirePartage);
    // Does nothing unless the store remembers sharing as on.
    if (!is_true(memoire, "actif")) return;
    auto started = demarrer(memoire["port"].get<std::uint16_t>());
    if (!started) {
      reprise_ = {{"ok", false},
                  {"message", "Le partage Wi-Fi local n'a pas pu reprendre au démarrage : " + started.error}};
      return;
    }
    partage_ = true;
    memoriser(true, started.value);  // the port it opened on, when the one before was taken
    const std::string url = text_of(started.value, "url_base");
    journaliser(roles::system_identifiant(), "REPRISE_WIFI_LOCAL", url, "actif");
    reprise_ = {{"ok", true}, {"message", "Partage Wi-Fi local repris au démarrage du programme sur " + url + "."}};
  } catch (const std::exception& e) {
    // Any refusal from the gate (reading the memory, the journal, the memorising) is reported
    // through `reprise_`, never thrown.
    reprise_ = {{"ok", false}, {"message", std::string("Le partage Wi-Fi local n'a pas pu reprendre au démarrage : ") + e.what()}};
  }
}

bool Controleur::actif() const {
  if (!serveur_) return false;
  return is_true(serveur_->etat(), "actif");
}

json Controleur::etat() const {
  json e = {{"natif", serveur_ != nullptr}, {"actif", false},       {"ip", "127.0.0.1"},
            {"port", kPortWifi},         {"url_base", ""},       {"sessions", json::array()},
            {"revision", 0}};
  if (serveur_) {
    const json s = serveur_->etat();
    if (is_true(s, "actif")) {
      e["actif"] = true;
      e["ip"] = text_of(s, "ip");
      if (auto it = s.find("port"); it != s.end() && it->is_number_unsigned()) e["port"] = *it;
      e["url_base"] = text_of(s, "url_base");
      if (auto it = s.find("sessions"); it != s.end() && it->is_array())
        for (const json& session : *it) e["sessions"].push_back(session_visible(session));
      if (auto it = s.find("revision"); it != s.end() && it->is_number_unsigned()) e["revision"] = *it;
    }
  }
  e["reprise"] = reprise_.is_null() ? json() : reprise_;
  e["ecritures_appareils"] = ecritures_.load();
  // Read through the gate at each call, so a refusal there is thrown to the caller.
  e["ecritures_refusees"] = systeme(kRefusPartage);
  std::lock_guard l(attente_mutex_);
  e["en_attente"] = en_attente_.size();
  return e;
}

Result<json> Controleur::basculer(const std::string& acteur) {
  if (!serveur_) return Result<json>::success({{"etat", etat()}, {"message", kMessageSansServeur}});
  const std::string echec = "Impossible de basculer le serveur Wi-Fi local : ";
  try {
    // The stop order matters: `partage_` goes false first so `cycle` stops running, and then
    // `prendre`, which does not check `partage_`, takes the writes accepted up to the stop.
    if (actif()) {
      serveur_->arreter();
      partage_ = false;
      memoriser(false, json::object());
      redemarrer_minuterie();
      prendre();  // the last writes accepted before the stop
      journaliser(acteur, "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
      return Result<json>::success(
          {{"etat", etat()},
           {"message", "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter."}});
    }
    // A start always asks for `kPortWifi`; `memoriser` then stores the port the host actually
    // opened, when it had to use another.
    auto started = demarrer(kPortWifi);
    if (!started) return Result<json>::failure(echec + started.error);
    const std::string url = text_of(started.value, "url_base");
    partage_ = true;
    memoriser(true, started.value);
    redemarrer_minuterie();
    journaliser(acteur, "DEMARRAGE_WIFI_LOCAL", url, "actif");
    return Result<json>::success(
        {{"etat", etat()},
         {"message", "Partage Wi-Fi local actif sur " + url +
                         ". Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation."}});
  } catch (const std::exception& e) {
    return Result<json>::failure(echec + e.what());
  }
}

Result<json> Controleur::revoquer(const std::string& poignee, const std::string& acteur) {
  json session;
  if (serveur_ && !poignee.empty()) {
    const json s = serveur_->etat();
    if (auto it = s.find("sessions"); it != s.end() && it->is_array())
      for (const json& candidate : *it)
        if (text_of(candidate, "token") == poignee) session = candidate;
  }
  if (session.is_null()) return Result<json>::failure("Cet appareil n'est plus connecté.");
  serveur_->revoquer(poignee);
  const std::string appareil = text_of(session, "identifiant") + " (" + text_of(session, "device_label") + ")";
  // The journal keeps only the first 10 characters of the handle.
  journaliser(acteur, "REVOCATION_APPAREIL_WIFI", appareil, poignee.substr(0, 10));
  return Result<json>::success(
      {{"etat", etat()}, {"message", "Appareil « " + appareil + " » déconnecté et révoqué immédiatement."}});
}

bool Controleur::cycle() {
  // `exchange` returns the old value, so a cycle that finds `garde_` already true returns false
  // without touching it.
  if (!serveur_ || !partage_ || garde_.exchange(true)) return false;
  try {
    const Prise prise = prendre();
    // While writes wait to be applied, the host keeps its own copy, where devices still see them.
    if (!prise.reste) publier(prise.recu);
  } catch (const std::exception&) {
    // A failed cycle is silent; what it pulled stays in the host's queue file and in `en_attente_`.
  }
  // Reset on every path, because the exceptions are caught above.
  garde_ = false;
  return true;
}

Controleur::Prise Controleur::prendre() {
  std::lock_guard application(application_);
  json tire = serveur_->tirer();
  json lot;
  {
    std::lock_guard l(attente_mutex_);
    // The pending writes go first and the newly pulled ones after them, so writes are tried in the
    // order the host accepted them.
    lot = std::move(en_attente_);
    en_attente_ = json::array();
  }
  if (!lot.is_array()) lot = json::array();
  Prise prise;
  if (auto it = tire.find("mutations"); it != tire.end() && it->is_array()) {
    prise.recu = !it->empty();
    for (json& m : *it) lot.push_back(std::move(m));
  }
  {
    // Whatever becomes of them, the host's copy shows these as the devices left them.
    std::lock_guard l(attente_mutex_);
    // Every key a device wrote is marked, whether or not it is then applied, so the next publish
    // gives the host the stored version.
    for (const json& m : lot) {
      const std::string type = text_of(m, "type");
      if (type == "premier_acces" || type == "invitation") equipe_a_revoir_ = true;
      if (type != "upsert" && type != "delete") continue;
      // An upsert names its record inside `record.id`, a delete at the top level in `id`; a write
      // without a table or an id is not marked.
      const std::string id = type == "upsert" ? text_of(m.value("record", json()), "id") : text_of(m, "id");
      if (!text_of(m, "table").empty() && !id.empty()) a_revoir_.emplace(text_of(m, "table"), id);
    }
  }
  EcrituresAppliquees applique;
  try {
    applique = appliquer_ecritures_appareils(porte_, lot);
  } catch (const std::exception&) {
    applique.restantes = lot;  // kept whole: nothing of it is lost
  }
  // Confirms what was tried minus what remains; for example, with seq 4, 5 and 6 tried and 6 still
  // pending, the host is told 4 and 5.
  std::vector<std::uint64_t> faits = numeros(lot);
  {
    const std::vector<std::uint64_t> restants = numeros(applique.restantes);
    std::erase_if(faits, [&](std::uint64_t n) { return std::find(restants.begin(), restants.end(), n) != restants.end(); });
    std::lock_guard l(attente_mutex_);
    en_attente_ = std::move(applique.restantes);
    // `en_attente_` is replaced before the host is told anything, so an unconfirmed write is
    // always held either here or in the host's queue file.
    prise.reste = !en_attente_.empty();
  }
  ecritures_ += applique.appliquees;
  // Stored or journalled: the host's queue file lets go of them, before anything newer is stored.
  if (!faits.empty()) serveur_->confirmer(faits);
  return prise;
}

void Controleur::prendre_ecritures_de(const std::string& compte_id) {
  if (!serveur_ || compte_id.empty()) return;
  // The account's devices stop writing first; what they wrote until now is then applied as theirs.
  const json s = serveur_->etat();
  if (auto it = s.find("sessions"); it != s.end() && it->is_array())
    for (const json& session : *it)
      if (text_of(session, "compte_id") == compte_id) serveur_->revoquer(text_of(session, "token"));
  try {
    prendre();
  } catch (const std::exception&) {
    // Kept in the host's queue file; applied, or journalled as refused, by the next cycle.
  }
}

void Controleur::prendre_ecritures() {
  if (!serveur_ || !partage_) return;
  try {
    prendre();
  } catch (const std::exception&) {
    // Kept in the host's queue file; the next cycle tries again.
  }
}

void Controleur::publier(bool force) {
  std::lock_guard l(publication_);
  // Taken now; a device write applied meanwhile adds to them for the next publish.
  std::set<std::pair<std::string, std::string>> revoir;
  bool equipe = force;
  {
    std::lock_guard a(attente_mutex_);
    revoir = std::move(a_revoir_);
    a_revoir_.clear();
    equipe = std::exchange(equipe_a_revoir_, false) || force;
  }
  try {
    json demande = json::object();
    // Until the first publish, the request stays empty, which asks the store for the whole
    // snapshot.
    if (!jamais_publie_) {
      demande["depuis"] = publie_;
      if (equipe) demande["equipe"] = true;
      if (!revoir.empty()) {
        json cles = json::array();
        for (const auto& [table, id] : revoir) cles.push_back({{"table", table}, {"id", id}});
        demande["revoir"] = std::move(cles);
      }
    }
    json reponse = systeme(kInstantanePartage, demande);
    const auto vu = reponse["ecritures"].get<std::uint64_t>();
    if (auto it = reponse.find("instantane"); it != reponse.end()) {
      serveur_->publier(std::move(*it));
    } else if (auto d = reponse.find("difference"); d != reponse.end() && d->is_object() && !d->empty()) {
      serveur_->publier_difference(std::move(*d));
    }
    publie_ = vu;
    jamais_publie_ = false;
  } catch (...) {
    std::lock_guard a(attente_mutex_);
    a_revoir_.merge(revoir);
    equipe_a_revoir_ = equipe_a_revoir_ || equipe;
    throw;
  }
}

std::string Controleur::url_base() const {
  if (!serveur_ || !partage_) return {};
  const json s = serveur_->etat();
  return is_true(s, "actif") ? text_of(s, "url_base") : std::string();
}

void Controleur::publier_maintenant() {
  if (!serveur_ || !partage_) return;
  try {
    // Forced, so accounts and invitations are handed over even when no record changed.
    publier(true);
  } catch (const std::exception&) {
    // The change stays stored; the next cycle publishes again.
  }
}

// Only sets a flag and wakes the thread, so the host's callback never waits on a cycle.
void Controleur::tirer_maintenant() {
  {
    std::lock_guard l(fil_mutex_);
    maintenant_ = true;
  }
  reveil_.notify_all();
}

void Controleur::redemarrer_minuterie() {
  {
    std::lock_guard l(fil_mutex_);
    redemarrer_ = true;
  }
  reveil_.notify_all();
}

void Controleur::boucle() {
  std::unique_lock l(fil_mutex_);
  while (!arret_) {
    // Returns after the period or as soon as a flag is set; the predicate also guards against
    // spurious wakeups.
    reveil_.wait_for(l, kPeriodeCycle, [this] { return arret_ || maintenant_ || redemarrer_; });
    if (arret_) break;
    // A restart alone starts a new full period without a cycle; for example, a toggle at time t
    // gives the next cycle at t plus 2 s.
    if (redemarrer_ && !maintenant_) {
      redemarrer_ = false;  // a fresh 2 seconds from now
      continue;
    }
    maintenant_ = false;
    redemarrer_ = false;
    // The lock is released for the cycle, so `tirer_maintenant` and the destructor never wait
    // behind a cycle.
    l.unlock();
    cycle();
    l.lock();
  }
}

}  // namespace domelia::wifi
