#include "core/commandes/gate.h"

#include "core/comptes/comptes.h"

namespace domelia::commandes {

using nlohmann::json;

const char* const kLockedMessage = "Session verrouillée : déverrouillez l'application avec votre code PIN.";

void Gate::add(const std::string& name, Requirement requirement, Command command) {
  commands_[name] = Entry{std::move(requirement), std::move(command)};
}

std::vector<std::string> Gate::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : commands_) out.push_back(name);
  return out;
}

const Requirement* Gate::requirement(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second.requirement;
}

Result<Actor> Gate::actor_of(const std::string& session) const {
  auto compte_id = sessions_.account_of(session);
  if (!compte_id) return Result<Actor>::locked(kLockedMessage);
  auto account = store_.read([&](store::Database& db) { return comptes::read_account(db, *compte_id); });
  if (!account) {
    sessions_.close(session);
    return Result<Actor>::locked(kLockedMessage);
  }
  if (!comptes::is_active(*account)) {
    sessions_.close(session);
    return Result<Actor>::locked("Ce compte a été révoqué par le Propriétaire.");
  }
  Actor actor;
  actor.identifiant = comptes::text_member(*account, "identifiant");
  actor.role = comptes::text_member(*account, "role");
  actor.permissions = roles::permissions(actor.role);
  actor.compte = std::move(*account);
  return Result<Actor>::success(std::move(actor));
}

CommandResult Gate::run(const std::string& name, const json& args, const std::string& session) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return CommandResult::failure("Commande inconnue : " + name + ".");
  const Requirement& requirement = it->second.requirement;
  try {
    std::optional<Actor> actor;
    if (requirement.session) {
      auto found = actor_of(session);
      if (!found) return CommandResult::from_failure(found);
      actor = std::move(found.value);
      if (requirement.permission && !actor->permissions.has(*requirement.permission))
        return CommandResult::failure(roles::refusal(requirement.refusal_key));
    }
    if (!args.is_object()) return CommandResult::failure("Les arguments de la commande doivent être un objet.");
    return it->second.command(Call{args, session, actor ? &*actor : nullptr});
  } catch (const store::StoreError& e) {
    // The transaction that threw has rolled back; its message is already a sentence for the user.
    return CommandResult::failure(e.what());
  } catch (const std::exception&) {
    return CommandResult::failure("Erreur interne : l'opération n'a pas été effectuée.");
  }
}

std::unique_ptr<Gate> core_gate(store::Store& store, equipe::PartageWifi& partage) {
  auto gate = std::make_unique<Gate>(store);
  add_session_commands(*gate);
  add_data_commands(*gate);
  add_sync_commands(*gate);
  add_formation_commands(*gate);
  add_equipe_commands(*gate, partage);
  return gate;
}

std::unique_ptr<Gate> core_gate(store::Store& store) {
  static equipe::SansPartage sans_partage;
  return core_gate(store, sans_partage);
}

}  // namespace domelia::commandes
