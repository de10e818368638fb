// The owner's daily backup (settings, beside the manual backup), and the check the program's timer
// runs as the system actor.
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/sync/sauvegarde.h"
#include "core/sync/sauvegarde_auto.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

void add_sauvegarde_auto_commands(Gate& gate) {
  const auto parametres = Requirement::allowed(Permission::peutGererParametres, "parametres");
  sync::SauvegardeAuto& auto_ = gate.sauvegarde_auto();

  // etat_sauvegarde_auto {} -> {actif, dossier, derniere, echec}
  gate.add("etat_sauvegarde_auto", parametres, [&auto_](const Call&) { return CommandResult::success(auto_.etat()); });

  // activer_sauvegarde_auto {dossier, phrase} -> {etat, message}
  gate.add("activer_sauvegarde_auto", parametres, [&auto_](const Call& call) {
    std::string error;
    auto dossier = text_argument(call.args, "dossier", false, error);
    if (!dossier) return CommandResult::failure(error);
    auto phrase = text_argument(call.args, "phrase", false, error);
    if (!phrase) return CommandResult::failure(error);
    return auto_.activer(*dossier, *phrase, call.actor->identifiant);
  });

  // desactiver_sauvegarde_auto {} -> {etat, message}
  gate.add("desactiver_sauvegarde_auto", parametres,
           [&auto_](const Call& call) { return auto_.desactiver(call.actor->identifiant); });

  // verifier_sauvegarde_auto {} -> {faite, ...}: the program's timer, at start and then regularly.
  gate.add(sync::kVerifierSauvegardeAuto, Requirement::system_only(),
           [&auto_](const Call&) { return CommandResult::success(auto_.verifier()); });
}

}  // namespace domelia::commandes
