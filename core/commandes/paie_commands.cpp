// The pay command: one payment of a staff member, with its budget spending when asked, written by the
// core in one transaction.
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/paie/paie.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

void add_paie_commands(Gate& gate, store::Store& store) {

  // enregistrer_paiement {personnel_id, montant, date, mode, avance?, ajouter_budget?, op_uuid?, formation?}
  //   -> {personnel, budget (or null), rejoue}
  gate.add("enregistrer_paiement", Requirement::allowed(Permission::peutEcrire, "enregistrement"),
           [&store](const Call& call) {
             std::string error;
             auto training = boolean_argument(call.args, "formation", error);
             if (!training) return CommandResult::failure(error);
             auto paiement = paie::lire_paiement(call.args);
             if (!paiement) return CommandResult::failure(paiement.error);
             auto fait = paie::enregistrer_paiement(store, paiement.value, call.actor->identifiant, *training);
             return CommandResult::success(
                 {{"personnel", fait.personnel}, {"budget", fait.budget ? *fait.budget : json()}, {"rejoue", fait.rejoue}});
           });
}

}  // namespace domelia::commandes
