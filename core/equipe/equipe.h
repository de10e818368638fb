#pragma once
// The owner's team: collaborator accounts, their invitations, and the invitation shown on the Team
// screen. Every change is one store transaction with its journal entry; afterwards the Wi-Fi host is
// handed a fresh snapshot through `PartageWifi` (a no-op while sharing is off).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/equipe/heure_locale.h"
#include "core/equipe/partage.h"
#include "core/result/result.h"
#include "core/store/store.h"

namespace domelia::equipe {

// Who acts: the owner's identifiant (journal) and full name (signs the invitation message).
struct Proprietaire {
  std::string identifiant;
  std::string nom_complet;
};

struct NouveauCollaborateur {
  std::string nom_complet, identifiant, mot_de_passe, pin, role, telephone_whatsapp;
};

// Where a link points: the Wi-Fi host when sharing has a base address, else the interface's own
// address as the interface gives it; and the Wi-Fi name the message names.
struct Lien {
  std::string adresse_interface;
  std::string nom_wifi;
};

class Equipe {
 public:
  Equipe(store::Store& store, PartageWifi& partage, HeureLocale heure = heure_locale_systeme)
      : store_(store), partage_(partage), heure_(std::move(heure)) {}

  // -> {compte, courante, message}
  Result<nlohmann::json> creer(const Proprietaire& par, const NouveauCollaborateur& c, const Lien& lien);
  // -> {courante, message}
  Result<nlohmann::json> reinviter(const Proprietaire& par, const std::string& compte_id, const Lien& lien);
  // -> {invitation, message}
  Result<nlohmann::json> verifier(const std::string& code);
  // Revokes (actif false) or re-activates (actif true) a collaborator. -> {compte, message}
  Result<nlohmann::json> changer_acces(const Proprietaire& par, const std::string& compte_id, bool actif);
  // The modules a collaborator may work on (`modules`: module ids, checked here); the owner always has
  // every one. Journalled "ACCES_MODULES"; the Wi-Fi host refuses the others from then on.
  // -> {compte, message}
  Result<nlohmann::json> regler_modules(const Proprietaire& par, const std::string& compte_id,
                                        const nlohmann::json& modules);

  // The invitation shown on the Team screen, {invitation, message_invitation}, or null. While sharing
  // has a base address its link points there (the stored list keeps the link it was made with).
  nlohmann::json courante();
  // Every account in table order, without salt or hashes.
  std::vector<nlohmann::json> comptes();

 private:
  struct Courante {
    nlohmann::json invitation;
    std::string nom_wifi;
    std::string nom_proprietaire;
  };
  Result<std::string> base_of(const Lien& lien) const;
  nlohmann::json montrer(Courante& c) const;
  nlohmann::json garder_courante(nlohmann::json invitation, const Lien& lien, const Proprietaire& par);

  store::Store& store_;
  PartageWifi& partage_;
  HeureLocale heure_;
  std::mutex mutex_;  // guards courante_
  std::optional<Courante> courante_;
};

}  // namespace domelia::equipe
