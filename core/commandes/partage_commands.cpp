// The commands of local Wi-Fi sharing. The owner turns it on and off, sees and revokes the devices;
// every unlocked role may ask for a pull after a change it made, and learn that device writes came in
// (so that its open list reloads).
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/partage/controleur.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

void add_partage_commands(Gate& gate) {
  partage::Controleur& partage = gate.partage();
  const auto equipe = Requirement::allowed(Permission::peutGererEquipe, "equipe");

  // etat_partage_wifi {} -> {natif, actif, ip, port, url_base, revision, sessions, ecritures_appareils, en_attente}
  gate.add("etat_partage_wifi", equipe, [&partage](const Call&) { return CommandResult::success(partage.etat()); });

  // basculer_partage_wifi {} -> {etat, message}
  gate.add("basculer_partage_wifi", equipe,
           [&partage](const Call& call) { return partage.basculer(call.actor->identifiant); });

  // revoquer_appareil_wifi {poignee} -> {etat, message}
  gate.add("revoquer_appareil_wifi", equipe, [&partage](const Call& call) {
    std::string error;
    auto poignee = text_argument(call.args, "poignee", true, error);
    if (!poignee) return CommandResult::failure(error);
    return partage.revoquer(*poignee, call.actor->identifiant);
  });

  // tirer_partage_wifi {} -> null: a cycle soon, after a change of the principal (not waited for)
  gate.add("tirer_partage_wifi", Requirement::unlocked(), [&partage](const Call&) {
    partage.tirer_maintenant();
    return CommandResult::success();
  });

  // activite_partage_wifi {} -> {actif, ecritures_appareils}
  gate.add("activite_partage_wifi", Requirement::unlocked(), [&partage](const Call&) {
    const json e = partage.etat();
    return CommandResult::success({{"actif", e["actif"]}, {"ecritures_appareils", e["ecritures_appareils"]}});
  });
}

}  // namespace domelia::commandes
