/*
 * Runs local Wi-Fi sharing over a host object. It starts and stops the host with a snapshot of the
 * store and revokes device sessions. In a repeating cycle it pulls what devices sent, applies
 * their writes through the command gate, stores returned first-access credentials and invitation
 * statuses, then publishes a new snapshot. brancher must come first; with the timer on, a
 * background thread runs a cycle every kPeriodeCycle, or at once when the host reports a write.
 * Unapplied writes wait in en_attente_ under attente_mutex_, snapshot building shares publication_
 * with publie_, and garde_ keeps cycles from overlapping.
 */
#include "core/partage/controleur.h"

#include "core/commandes/ecritures_appareils.h"
#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/journal/journal.h"
#include "core/partage/instantane.h"
#include "core/security/hex.h"
#include "core/store/settings.h"

namespace domelia::partage {

using nlohmann::json;

const char* const kMessageSansHote =
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En "
    "aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";

namespace {

// Empty string when the value is not an object, the key is missing or it holds a non-string, so
// odd host JSON never throws here.
std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool is_true(const json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A session as the Team screen may see it: the device's handle, never anything to sign in with.
json session_visible(const json& s) {
  // The host's token is exposed under the name poignee. Only these fields are copied, so nothing
  // else a host session holds reaches the screen, and the activity time stays null unless it is an
  // integer.
  json out = {{"poignee", text_of(s, "token")},
              {"compte_id", text_of(s, "compte_id")},
              {"identifiant", text_of(s, "identifiant")},
              {"nom_complet", text_of(s, "nom_complet")},
              {"role", text_of(s, "role")},
              {"device_label", text_of(s, "device_label")},
              {"derniere_activite_ms", nullptr}};
  if (auto it = s.find("derniere_activite_ms"); it != s.end() && it->is_number_integer()) out["derniere_activite_ms"] = *it;
  return out;
}

// Invitation states only move forward; an invitation the owner cancelled stays cancelled.
int rang_statut(const std::string& statut) {
  // Ranks: active 0, reservee 1, the three end states 2, anything else -1. A stored "active"
  // becomes "reservee" because 1 > 0. A stored "annulee" (2) ignores an incoming "active" (0) and
  // also "consommee" (2), which is not greater.
  if (statut == "active") return 0;
  if (statut == "reservee") return 1;
  if (statut == "expiree" || statut == "consommee" || statut == "annulee") return 2;
  return -1;
}

bool hex_non_vide(const std::string& text) { return !text.empty() && security::from_hex(text).has_value(); }

}  // namespace

Controleur::Controleur(const commandes::Gate& gate) : gate_(gate) {}

// arret_ is set under fil_mutex_ before the notify so the loop's predicate sees it. The thread is
// joined first, then the host's write callback, which points at this object, is replaced with an
// empty one.
Controleur::~Controleur() {
  {
    std::lock_guard l(fil_mutex_);
    arret_ = true;
  }
  reveil_.notify_all();
  if (fil_.joinable()) fil_.join();
  if (hote_) hote_->quand_ecriture({});
}

// Only the first host is kept. Without minuterie no thread starts and no write callback is set, so
// cycles run only when cycle() is called directly.
void Controleur::brancher(HoteWifi& hote, bool minuterie) {
  if (hote_) return;
  hote_ = &hote;
  if (!minuterie) return;
  fil_ = std::thread([this] { boucle(); });
  hote.quand_ecriture([this] { tirer_maintenant(); });
}

bool Controleur::actif() const {
  if (!hote_) return false;
  return is_true(hote_->etat(), "actif");
}

json Controleur::etat() const {
  json e = {{"natif", hote_ != nullptr}, {"actif", false},       {"ip", "127.0.0.1"},
            {"port", kPortWifi},         {"url_base", ""},       {"sessions", json::array()},
            {"revision", 0}};
  if (hote_) {
    const json s = hote_->etat();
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
  e["ecritures_appareils"] = ecritures_.load();
  std::lock_guard l(attente_mutex_);
  e["en_attente"] = en_attente_.size();
  return e;
}

Result<json> Controleur::basculer(const std::string& acteur) {
  // Having no host is not an error: the call succeeds with the current state and the message
  // pointing to sync packages.
  if (!hote_) return Result<json>::success({{"etat", etat()}, {"message", kMessageSansHote}});
  const std::string echec = "Impossible de basculer le serveur Wi-Fi local : ";
  store::Store& store = gate_.store();
  try {
    // Clearing partage_ turns cycle, url_base and publier_maintenant into no-ops. Restarting the
    // timer puts the next cycle a full period away.
    if (actif()) {
      hote_->arreter();
      partage_ = false;
      redemarrer_minuterie();
      journal::append(store, acteur, "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
      return Result<json>::success(
          {{"etat", etat()},
           {"message", "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter."}});
    }
    std::string url;
    {
      // The write count is read before the snapshot is built, and both happen under publication_.
      // A write landing in between makes write_count exceed publie_, so the next cycle publishes
      // again.
      std::lock_guard l(publication_);
      const auto vu = store.write_count();
      auto started = hote_->demarrer(kPortWifi, construire_instantane(store));
      // A failed start returns before partage_ is set and before anything is journalled.
      if (!started) return Result<json>::failure(echec + started.error);
      publie_ = vu;
      jamais_publie_ = false;
      url = text_of(started.value, "url_base");
    }
    partage_ = true;
    redemarrer_minuterie();
    journal::append(store, acteur, "DEMARRAGE_WIFI_LOCAL", url, "actif");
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
  // The session is looked up by token in the host's current state. With no host or an empty handle
  // nothing matches, and the device is reported as gone.
  if (hote_ && !poignee.empty()) {
    const json s = hote_->etat();
    if (auto it = s.find("sessions"); it != s.end() && it->is_array())
      for (const json& candidate : *it)
        if (text_of(candidate, "token") == poignee) session = candidate;
  }
  if (session.is_null()) return Result<json>::failure("Cet appareil n'est plus connecté.");
  hote_->revoquer(poignee);
  const std::string appareil = text_of(session, "identifiant") + " (" + text_of(session, "device_label") + ")";
  // Only the first ten characters of the handle go into the journal.
  journal::append(gate_.store(), acteur, "REVOCATION_APPAREIL_WIFI", appareil, poignee.substr(0, 10));
  return Result<json>::success(
      {{"etat", etat()}, {"message", "Appareil « " + appareil + " » déconnecté et révoqué immédiatement."}});
}

bool Controleur::cycle() {
  // Returns false without work when there is no host, sharing is off, or another cycle holds
  // garde_; exchange tests and sets the guard in one step.
  if (!hote_ || !partage_ || garde_.exchange(true)) return false;
  try {
    json tire = hote_->tirer();
    json lot;
    {
      std::lock_guard l(attente_mutex_);
      // Pending writes are taken first and newly pulled ones are appended after them, so older
      // writes are applied before newer ones.
      lot = std::move(en_attente_);
      en_attente_ = json::array();
    }
    if (!lot.is_array()) lot = json::array();
    bool recu = false;
    if (auto it = tire.find("mutations"); it != tire.end() && it->is_array()) {
      // recu is true only when the pull brought at least one mutation.
      recu = !it->empty();
      for (json& m : *it) lot.push_back(std::move(m));
    }
    commandes::EcrituresAppliquees applique;
    try {
      applique = commandes::appliquer_ecritures_appareils(gate_, lot);
    } catch (const std::exception&) {
      applique.restantes = lot;  // kept whole: nothing of it is lost
    }
    bool reste = false;
    {
      std::lock_guard l(attente_mutex_);
      en_attente_ = std::move(applique.restantes);
      reste = !en_attente_.empty();
    }
    ecritures_ += applique.appliquees;
    // Credentials are stored only from a non-empty array, invitation statuses from any array. The
    // presence of either field, or of any mutation, forces the publish below even when the write
    // count did not move.
    const json comptes = tire.value("comptes_maj", json());
    if (comptes.is_array() && !comptes.empty()) stocker_comptes(comptes);
    const json invitations = tire.value("invitations_maj", json());
    if (invitations.is_array()) stocker_invitations(invitations);
    // While writes wait to be applied, the host keeps its own copy, where devices still see them.
    if (!reste) publier(recu || !comptes.is_null() || !invitations.is_null());
  } catch (const std::exception&) {
    // A failed cycle is silent; the next one starts with a new pull.
  }
  // Released after the handler, so a failed cycle does not block later ones.
  garde_ = false;
  return true;
}

void Controleur::publier(bool force) {
  store::Store& store = gate_.store();
  std::lock_guard l(publication_);
  const auto vu = store.write_count();
  // Without force, publishing is skipped once a snapshot exists and nothing was written since.
  // With publie_ 12, a write_count of 12 does nothing and 13 publishes.
  if (!force && !jamais_publie_ && vu == publie_) return;
  hote_->publier(construire_instantane(store));
  publie_ = vu;
  jamais_publie_ = false;
}

void Controleur::stocker_comptes(const json& comptes) {
  gate_.store().write([&](store::Database& db) {
    for (const json& venu : comptes) {
      const std::string id = text_of(venu, "id");
      if (id.empty()) continue;
      auto compte = comptes::read_account(db, id);
      // Only a device's first access comes back from the host: the credentials the collaborator set,
      // once. Role, state and names stay the principal's.
      if (!compte || !is_true(*compte, "premier_acces")) continue;
      auto premier = venu.find("premier_acces");
      // Accepted only while the local account is still at first access and the incoming one
      // carries the boolean false. A missing or true flag leaves the account alone.
      if (premier == venu.end() || !premier->is_boolean() || premier->get<bool>()) continue;
      const std::string sel = text_of(venu, "sel_hex");
      const std::string pin = text_of(venu, "pin_hash_hex");
      const std::string mdp = text_of(venu, "mot_de_passe_hash_hex");
      // All three values must be non-empty valid hex, otherwise the account keeps waiting. Role,
      // state and names are never copied.
      if (!hex_non_vide(sel) || !hex_non_vide(pin) || !hex_non_vide(mdp)) continue;
      (*compte)["sel_hex"] = sel;
      (*compte)["pin_hash_hex"] = pin;
      (*compte)["mot_de_passe_hash_hex"] = mdp;
      (*compte)["premier_acces"] = false;
      comptes::write_account(db, *compte);
    }
  });
}

void Controleur::stocker_invitations(const json& invitations) {
  gate_.store().write([&](store::Database& db) {
    auto stockees = store::read_value(db, store::KeyValueTable::meta, "invitations_equipe");
    if (!stockees || !stockees->is_array()) return;
    bool change = false;
    for (json& invitation : *stockees) {
      const std::string code = text_of(invitation, "code");
      if (code.empty()) continue;
      for (const json& venue : invitations) {
        // The first incoming entry with the same code decides; later duplicates are not looked at,
        // and codes unknown locally are ignored.
        if (text_of(venue, "code") != code) continue;
        const std::string statut = text_of(venue, "statut");
        if (rang_statut(statut) > rang_statut(text_of(invitation, "statut"))) {
          invitation["statut"] = statut;
          change = true;
        }
        break;
      }
    }
    if (change) store::write_value(db, store::KeyValueTable::meta, "invitations_equipe", *stockees);
  });
}

std::string Controleur::url_base() const {
  if (!hote_ || !partage_) return {};
  const json s = hote_->etat();
  return is_true(s, "actif") ? text_of(s, "url_base") : std::string();
}

void Controleur::publier_maintenant() {
  if (!hote_ || !partage_) return;
  try {
    publier(true);
  } catch (const std::exception&) {
    // The change stays stored; the next cycle publishes again.
  }
}

void Controleur::tirer_maintenant() {
  {
    // The flag is set under fil_mutex_ before notifying, so a wake-up between the loop's predicate
    // check and its wait is not lost.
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
    // On timeout the predicate is false, so the loop falls through to a cycle: periodic and
    // requested cycles take the same path.
    reveil_.wait_for(l, kPeriodeCycle, [this] { return arret_ || maintenant_ || redemarrer_; });
    if (arret_) break;
    // A restart alone only restarts the wait; a pending pull request wins and runs the cycle now.
    if (redemarrer_ && !maintenant_) {
      redemarrer_ = false;  // a fresh 2 seconds from now
      continue;
    }
    maintenant_ = false;
    redemarrer_ = false;
    // The lock is released during the cycle so tirer_maintenant and redemarrer_minuterie never
    // wait on it. Flags they set meanwhile make the next wait return at once.
    l.unlock();
    cycle();
    l.lock();
  }
}

}  // namespace domelia::partage
