/*
 * Registers commands by name with their requirement and runs them through one of two doors: `run`
 * for the bridge's session commands and `run_system` for the core's own system commands, each
 * treating the other kind as an unknown name. For a session command, `actor_of` maps the session
 * to an account, reads it from the store and caches it under the store's accounts version, so any
 * accounts write forces a fresh read. The checks then run in order: session and permission,
 * arguments being an object, the declared contract, and module access. Only then does the command
 * run, inside `guarded`, so a thrown error becomes a sentence. `core_gate` builds the gate and
 * installs every command group on it.
 */
#include "core/commandes/gate.h"

#include "core/commandes/contrat.h"
#include "core/comptes/comptes.h"
#include "core/comptes/modules_autorises.h"
#include "core/sync/sauvegarde_auto.h"
#include "core/wifi/controleur.h"

namespace domelia::commandes {

using nlohmann::json;

const char* const kLockedMessage = "Session verrouillée : déverrouillez l'application avec votre code PIN.";

std::string unknown_command(std::string_view name) { return "Commande inconnue : " + std::string(name) + "."; }

namespace {
// The core's own actor: no account, no permission; it runs the system commands only.
Actor system_actor_of_table() {
  Actor actor;
  actor.identifiant = roles::system_identifiant();
  return actor;
}
}  // namespace

Gate::Gate(store::Store& store)
    : store_(store),
      system_actor_(system_actor_of_table()),
      partage_(std::make_unique<wifi::Controleur>(*this)),
      sauvegarde_auto_(std::make_unique<sync::SauvegardeAuto>(store)) {}

Gate::~Gate() = default;

void Gate::add(const std::string& name, Requirement requirement, Command command) {
  // Registering a name again replaces its entry. `commands_` is a `std::map`, so `names()` and
  // `system_names()` come out in name order.
  commands_[name] = Entry{std::move(requirement), std::move(command)};
}

bool Gate::knows(const std::string& name) const {
  auto it = commands_.find(name);
  // System commands are hidden here, so the bridge sees them exactly like names nobody registered.
  return it != commands_.end() && !it->second.requirement.system;
}

std::vector<std::string> Gate::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : commands_)
    if (!entry.requirement.system) out.push_back(name);
  return out;
}

std::vector<std::string> Gate::system_names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : commands_)
    if (entry.requirement.system) out.push_back(name);
  return out;
}

const Requirement* Gate::requirement(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second.requirement;
}

namespace {
Actor actor_from(json account) {
  Actor actor;
  actor.identifiant = comptes::text_member(account, "identifiant");
  actor.role = comptes::text_member(account, "role");
  actor.permissions = roles::permissions(actor.role);
  actor.compte = std::move(account);
  return actor;
}
}  // namespace

Gate::SharedActor Gate::known_actor(const std::string& compte_id) const {
  // The version is read before taking the lock. A mismatch returns null, so a revoke or role
  // change made since caching makes `actor_of` read the account again.
  const auto version = store_.accounts_version();
  std::lock_guard lock(known_mutex_);
  if (known_.version != version) return nullptr;
  auto it = known_.by_account.find(compte_id);
  return it == known_.by_account.end() ? nullptr : it->second;
}

void Gate::remember_actor(const std::string& compte_id, std::uint64_t version, const SharedActor& actor) const {
  std::lock_guard lock(known_mutex_);
  // Example: with the cache at version 5, an actor read at version 6 empties the map and keeps
  // only itself; a slower caller then storing an actor read at 5 is dropped.
  if (version < known_.version) return;  // read before a later change another caller already saw
  if (version != known_.version) known_ = KnownActors{version, {}};
  known_.by_account[compte_id] = actor;
}

Result<Gate::SharedActor> Gate::actor_of(const std::string& session) const {
  auto compte_id = sessions_.account_of(session);
  // An empty or unknown session value has no account and gets the locked sentence.
  if (!compte_id) return Result<SharedActor>::locked(kLockedMessage);
  if (auto known = known_actor(*compte_id)) return Result<SharedActor>::success(std::move(known));
  // The version is taken in the same read as the account, so it is the version of what was read.
  std::uint64_t version = 0;
  auto account = store_.read([&](store::Database& db) {
    version = store_.accounts_version();
    return comptes::read_account(db, *compte_id);
  });
  if (!account) {
    // The account no longer exists, so the session is closed and later calls stop at the lookup
    // above.
    sessions_.close(session);
    return Result<SharedActor>::locked(kLockedMessage);
  }
  if (!comptes::is_active(*account)) {
    // The session is closed as well as refused, so re-activating the account does not bring this
    // session back.
    sessions_.close(session);
    return Result<SharedActor>::locked("Ce compte a été révoqué par le Propriétaire.");
  }
  auto actor = std::make_shared<const Actor>(actor_from(std::move(*account)));
  remember_actor(*compte_id, version, actor);
  return Result<SharedActor>::success(std::move(actor));
}

Result<Actor> Gate::device_actor(const std::vector<json>& accounts, const std::string& identifiant,
                                 std::string_view write_type, std::string_view table) {
  // The account is looked up before the emptiness test, but an empty identifiant is refused even
  // if a match was found.
  auto account = comptes::find_by_identifiant(accounts, identifiant);
  if (!account || identifiant.empty()) return Result<Actor>::failure("Compte collaborateur introuvable.");
  if (!comptes::is_active(*account)) return Result<Actor>::failure("Ce compte a été révoqué par le Propriétaire.");
  Actor actor = actor_from(std::move(*account));
  // Checks run in order: existence, active, the write type's permission, then the table's module;
  // the first refusal wins. Nothing here touches the session cache, since the caller supplies the
  // accounts it read in its own transaction.
  if (auto refused = roles::device_refusal(actor.permissions, write_type)) return Result<Actor>::failure(*refused);
  if (auto refused = comptes::refus_module(actor.compte, table)) return Result<Actor>::failure(*refused);
  return Result<Actor>::success(std::move(actor));
}

Result<Gate::SharedActor> Gate::authorised(const Requirement& requirement, const std::string& session) const {
  auto found = actor_of(session);
  if (!found) return found;
  // An `unlocked()` requirement names no permission, so any active account passes it.
  if (requirement.permission && !found.value->permissions.has(*requirement.permission))
    return Result<SharedActor>::failure(roles::refusal(requirement.refusal_key));
  return found;
}

namespace {
// Runs a command once its caller passed: thrown failures become one sentence.
CommandResult guarded(const std::function<CommandResult()>& body) {
  try {
    // A `StoreError` keeps its own message because it is already addressed to the user; any other
    // `std::exception` gets the generic sentence, so its text never reaches the interface.
    return body();
  } catch (const store::StoreError& e) {
    // The transaction that threw has rolled back; its message is already a sentence for the user.
    return CommandResult::failure(e.what());
  } catch (const std::exception&) {
    return CommandResult::failure("Erreur interne : l'opération n'a pas été effectuée.");
  }
}
}  // namespace

CommandResult Gate::run(const std::string& name, const json& args, const std::string& session) const {
  auto it = commands_.find(name);
  if (it == commands_.end() || it->second.requirement.system) return CommandResult::failure(unknown_command(name));
  const Requirement& requirement = it->second.requirement;
  return guarded([&]() -> CommandResult {
    SharedActor actor;
    // A `none()` command runs with a null actor, which also skips the module check below.
    if (requirement.session) {
      auto found = authorised(requirement, session);
      if (!found) return CommandResult::from_failure(found);
      actor = std::move(found.value);
    }
    // The session is checked before the arguments, so a locked caller learns only that it is
    // locked, whatever it sent.
    if (!args.is_object()) return CommandResult::failure("Les arguments de la commande doivent être un objet.");
    if (const auto* declared = contrat::declaration(name))
      if (auto checked = contrat::check_arguments(*declared, args); !checked) return CommandResult::from_failure(checked);
    // Within its role, an account works only on the modules the owner opened to it.
    if (actor)
      for (const auto& module : roles::command_modules(name, args))
        if (auto refused = comptes::refus_module(actor->compte, module)) return CommandResult::failure(*refused);
    // `actor` stays alive until the command returns, so the raw pointer in `Call` is valid for the
    // whole call.
    return it->second.command(Call{args, session, actor.get()});
  });
}

CommandResult Gate::run_system(const std::string& name, const json& args) const {
  auto it = commands_.find(name);
  if (it == commands_.end() || !it->second.requirement.system) return CommandResult::failure(unknown_command(name));
  if (!args.is_object()) return CommandResult::failure("Les arguments de la commande doivent être un objet.");
  // `Call` holds a reference, so the empty session must outlive the call; a function-level static
  // does.
  static const std::string no_session;
  // No permission or module check: the system actor has no account to check against.
  return guarded([&] { return it->second.command(Call{args, no_session, &system_actor_}); });
}

namespace {
// The team commands tell `partage` of their changes; without one given, the gate's own sharing.
std::unique_ptr<Gate> gate_with(store::Store& store, equipe::PartageWifi* partage) {
  // The gate exists before any group is added, because the team commands may borrow its sharing
  // controller.
  auto gate = std::make_unique<Gate>(store);
  add_session_commands(*gate, store);
  add_data_commands(*gate, store);
  add_sync_commands(*gate, store);
  add_sauvegarde_auto_commands(*gate);
  add_partage_commands(*gate, store);
  add_formation_commands(*gate, store);
  add_paie_commands(*gate, store);
  add_jour_commands(*gate, store);
  // With no `partage` given, the team commands use the gate's own controller.
  add_equipe_commands(*gate, store, partage ? *partage : gate->partage());
  add_device_write_commands(*gate, store);
  return gate;
}
}  // namespace

std::unique_ptr<Gate> core_gate(store::Store& store, equipe::PartageWifi& partage) { return gate_with(store, &partage); }

std::unique_ptr<Gate> core_gate(store::Store& store) { return gate_with(store, nullptr); }

}  // namespace domelia::commandes
