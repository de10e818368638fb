// The Team screen's commands: collaborators, their invitations and the accounts table. Owner only.
// The interface gives its own address (`adresse_interface`) for the links made while Wi-Fi sharing
// has no base address of its own.
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/equipe/connexion.h"
#include "core/equipe/equipe.h"

namespace domelia::commandes {

using nlohmann::json;

namespace {

// The texts of the arguments named, "" for a missing one; nothing (and the error) for one of another type.
std::optional<std::vector<std::string>> texts(const json& args, std::initializer_list<const char*> keys,
                                              std::string& error) {
  std::vector<std::string> out;
  for (const char* key : keys) {
    auto value = text_argument(args, key, false, error);
    if (!value) return std::nullopt;
    out.push_back(std::move(*value));
  }
  return out;
}

equipe::Proprietaire owner_of(const Call& call) {
  return {call.actor->identifiant, comptes::text_member(call.actor->compte, "nom_complet")};
}

}  // namespace

void add_equipe_commands(Gate& gate, store::Store& store, equipe::PartageWifi& partage) {
  auto team = std::make_shared<equipe::Equipe>(store, partage);
  const auto owner = Requirement::allowed(roles::Permission::peutGererEquipe, "equipe");

  // creer_collaborateur {nom_complet, identifiant, mot_de_passe, pin, role, telephone_whatsapp, nom_wifi,
  // adresse_interface} -> {compte, courante: {invitation, message_invitation}, message}
  gate.add("creer_collaborateur", owner, [team](const Call& call) {
    std::string error;
    auto v = texts(call.args, {"nom_complet", "identifiant", "mot_de_passe", "pin", "role", "telephone_whatsapp",
                               "nom_wifi", "adresse_interface"}, error);
    if (!v) return CommandResult::failure(error);
    const auto& a = *v;
    return team->creer(owner_of(call), {a[0], a[1], a[2], a[3], a[4], a[5]}, {a[7], a[6]});
  });

  // reinviter_collaborateur {id, nom_wifi, adresse_interface} -> {courante, message}
  gate.add("reinviter_collaborateur", owner, [team](const Call& call) {
    std::string error;
    auto v = texts(call.args, {"id", "nom_wifi", "adresse_interface"}, error);
    if (!v) return CommandResult::failure(error);
    return team->reinviter(owner_of(call), (*v)[0], {(*v)[2], (*v)[1]});
  });

  // verifier_invitation {code} -> {invitation, message}
  gate.add("verifier_invitation", owner, [team](const Call& call) {
    std::string error;
    auto code = text_argument(call.args, "code", false, error);
    if (!code) return CommandResult::failure(error);
    return team->verifier(*code);
  });

  // revoquer_collaborateur {id}, reactiver_collaborateur {id} -> {compte, message}
  for (const bool actif : {false, true}) {
    gate.add(actif ? "reactiver_collaborateur" : "revoquer_collaborateur", owner, [&gate, team, actif](const Call& call) {
      std::string error;
      auto id = text_argument(call.args, "id", true, error);
      if (!id) return CommandResult::failure(error);
      auto done = team->changer_acces(owner_of(call), *id, actif);
      // Closed now, not at the account's next command: a re-activation must not bring them back.
      if (done && !actif) gate.sessions().close_account(*id);
      return done;
    });
  }

  // regler_modules_collaborateur {id, modules} -> {compte, message}: the modules a collaborator may work on.
  gate.add("regler_modules_collaborateur", owner, [team](const Call& call) {
    std::string error;
    auto id = text_argument(call.args, "id", true, error);
    if (!id) return CommandResult::failure(error);
    return team->regler_modules(owner_of(call), *id, call.args.value("modules", json()));
  });

  // connexion_renforcee {} -> true when phones may only log in by challenge;
  // regler_connexion_renforcee {active} -> {active, message}
  gate.add("connexion_renforcee", owner, [&store](const Call&) {
    return CommandResult::success(equipe::connexion_renforcee(store));
  });
  gate.add("regler_connexion_renforcee", owner, [&store, &partage](const Call& call) {
    std::string error;
    auto active = boolean_argument(call.args, "active", error);
    if (!active) return CommandResult::failure(error);
    equipe::regler_connexion_renforcee(store, *active, call.actor->identifiant);
    partage.publier_maintenant();
    return CommandResult::success(
        {{"active", *active},
         {"message", *active ? "Connexion renforcée activée : les téléphones se connectent uniquement par défi."
                             : "Connexion renforcée désactivée : la connexion simple reste permise."}});
  });

  // invitation_courante {} -> {invitation, message_invitation}, or null
  gate.add("invitation_courante", owner, [team](const Call&) { return CommandResult::success(team->courante()); });

  // comptes_equipe {} -> every account in table order, without salt or hashes
  gate.add("comptes_equipe", owner, [team](const Call&) {
    json list = json::array();
    for (auto& account : team->comptes()) list.push_back(std::move(account));
    return CommandResult::success(list);
  });
}

}  // namespace domelia::commandes
