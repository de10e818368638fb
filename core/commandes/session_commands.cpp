// The commands that open, show and close a principal session. They need no session themselves; the PIN
// goes no further than the core, and what comes back is the public view of the account.
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/comptes/acces.h"
#include "core/comptes/comptes.h"
#include "core/comptes/secours.h"

namespace domelia::commandes {

using nlohmann::json;

void add_session_commands(Gate& gate, store::Store& store) {
  comptes::Sessions& sessions = gate.sessions();

  // creer_proprietaire {identifiant, pin, structure} -> {session, compte, code_secours}
  gate.add("creer_proprietaire", Requirement::none(), [&store, &sessions](const Call& call) {
    std::string error;
    auto identifiant = text_argument(call.args, "identifiant", false, error);
    auto pin = identifiant ? text_argument(call.args, "pin", false, error) : std::nullopt;
    if (!pin) return CommandResult::failure(error);
    auto structure = call.args.find("structure");
    return comptes::create_owner(store, sessions, *identifiant, *pin,
                                 structure == call.args.end() ? json() : *structure);
  });

  // deverrouiller {identifiant, pin} -> {session, compte}, and code_secours once for an older store's owner
  gate.add("deverrouiller", Requirement::none(), [&store, &sessions](const Call& call) {
    std::string error;
    auto identifiant = text_argument(call.args, "identifiant", false, error);
    auto pin = identifiant ? text_argument(call.args, "pin", false, error) : std::nullopt;
    if (!pin) return CommandResult::failure(error);
    return comptes::unlock(store, sessions, *identifiant, *pin);
  });

  // recuperer_acces_proprietaire {code, pin} -> {session, compte, code_secours}: "Code PIN oublié ?"
  gate.add("recuperer_acces_proprietaire", Requirement::none(), [&store, &sessions](const Call& call) {
    std::string error;
    auto code = text_argument(call.args, "code", false, error);
    auto pin = code ? text_argument(call.args, "pin", false, error) : std::nullopt;
    if (!pin) return CommandResult::failure(error);
    return comptes::recover_owner(store, sessions, *code, *pin);
  });

  // changer_pin {identifiant, pin_actuel, nouveau_pin} -> null: "Changer mon code PIN", any account
  gate.add("changer_pin", Requirement::none(), [&store](const Call& call) {
    std::string error;
    auto identifiant = text_argument(call.args, "identifiant", false, error);
    auto actuel = identifiant ? text_argument(call.args, "pin_actuel", false, error) : std::nullopt;
    auto nouveau = actuel ? text_argument(call.args, "nouveau_pin", false, error) : std::nullopt;
    if (!nouveau) return CommandResult::failure(error);
    return comptes::change_pin(store, *identifiant, *actuel, *nouveau);
  });

  // comptes_publics {} -> every account in key order, without salt nor hashes (the Lock screen's list)
  gate.add("comptes_publics", Requirement::none(), [&store](const Call&) {
    json list = json::array();
    for (auto& account : store.read([](store::Database& db) { return comptes::read_accounts(db); }))
      list.push_back(comptes::public_view(std::move(account)));
    return CommandResult::success(list);
  });

  // session_courante {} -> {compte} while the session of the header is live
  gate.add("session_courante", Requirement::unlocked(), [](const Call& call) {
    return CommandResult::success(json{{"compte", comptes::public_view(call.actor->compte)}});
  });

  // verrouiller {} -> null; closing a session that is already closed is no fault
  gate.add("verrouiller", Requirement::none(), [&sessions](const Call& call) {
    sessions.close(call.session);
    return CommandResult::success();
  });
}

}  // namespace domelia::commandes
