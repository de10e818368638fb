#pragma once
// The one way into the core. Every command is registered here with what it needs (nothing, an unlocked
// session, or a permission of the session's role); the gate checks that before the command runs, with the
// acting account as the store holds it now, and turns every failure, thrown ones included, into one
// French sentence. The loopback bridge only hands over the name, the arguments and the session header.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/comptes/sessions.h"
#include "core/equipe/partage.h"
#include "core/result/result.h"
#include "core/roles/roles.h"
#include "core/store/store.h"

#include "core/wifi/porte.h"

namespace domelia::wifi {
class Controleur;
}
namespace domelia::sync {
class SauvegardeAuto;
}

namespace domelia::commandes {

using CommandResult = Result<nlohmann::json>;

// Who is acting: the unlocked account, as the store holds it now.
struct Actor {
  std::string identifiant;
  std::string role;
  roles::Permissions permissions;
  nlohmann::json compte;  // the whole record (never sent out as it is)
};

struct Requirement {
  bool session = false;
  std::optional<roles::Permission> permission;
  std::string refusal_key;  // the message of catalogue/roles.json given when the permission is missing
  bool system = false;      // run by the core's own system actor only (Gate::run_system), never by the bridge

  static Requirement none() { return {}; }
  static Requirement unlocked() { return {true, std::nullopt, {}}; }
  static Requirement allowed(roles::Permission p, std::string refusal_key) { return {true, p, std::move(refusal_key)}; }
  static Requirement system_only() { return {false, std::nullopt, {}, true}; }
};

struct Call {
  const nlohmann::json& args;
  const std::string& session;  // the X-Domelia-Session value, possibly empty
  const Actor* actor;          // set when the command needs a session, and for a system command
};

using Command = std::function<CommandResult(const Call&)>;

// The refusal of every command that needs a session when none is open.
extern const char* const kLockedMessage;
// The refusal of a name that no command answers to, on the bridge as in the core.
std::string unknown_command(std::string_view name);

class Gate final : public wifi::PorteSysteme {
 public:
  explicit Gate(store::Store& store);
  ~Gate() override;

  void add(const std::string& name, Requirement requirement, Command command);
  // The commands a session may run (the bridge's), and the system ones, apart.
  bool knows(const std::string& name) const;
  std::vector<std::string> names() const;
  std::vector<std::string> system_names() const;
  const Requirement* requirement(const std::string& name) const;

  // A command of a session; a system command is unknown here.
  CommandResult run(const std::string& name, const nlohmann::json& args, const std::string& session) const;
  // A system command, as the system actor of catalogue/roles.json: the core's own work (the Wi-Fi
  // pull cycle), whether or not the principal is unlocked. Any other command is refused.
  CommandResult run_system(const std::string& name, const nlohmann::json& args) const override;
  const Actor& system_actor() const { return system_actor_; }

  // Who a write made on a Wi-Fi device acts as, checked as the device actor of catalogue/roles.json.
  // The principal may be locked: the writer is the account the Wi-Fi host authenticated (its
  // identifiant, any letter case) among `accounts`, read by the caller in the transaction that applies
  // the write, active, with every permission its write type (`upsert`, `delete`) needs. No such
  // account, an inactive one, a role without the right, or a `table` of a module not open to the
  // account: refused with its sentence.
  static Result<Actor> device_actor(const std::vector<nlohmann::json>& accounts, const std::string& identifiant,
                                    std::string_view write_type, std::string_view table = {});

  comptes::Sessions& sessions() const { return sessions_; }
  // Local Wi-Fi sharing, run by the core (its host is attached by the program).
  wifi::Controleur& partage() const { return *partage_; }
  // The daily backup (its folder access is attached by the program, and its timer asks it).
  sync::SauvegardeAuto& sauvegarde_auto() const { return *sauvegarde_auto_; }

 private:
  struct Entry {
    Requirement requirement;
    Command command;
  };
  using SharedActor = std::shared_ptr<const Actor>;
  Result<SharedActor> actor_of(const std::string& session) const;
  Result<SharedActor> authorised(const Requirement& requirement, const std::string& session) const;

  // The acting accounts already read, valid while the store's accounts version is `version`: any write
  // to the accounts (revoke, role change, restore, set-up, Wi-Fi intake) moves it and empties this.
  struct KnownActors {
    std::uint64_t version = 0;
    std::map<std::string, SharedActor> by_account;
  };
  SharedActor known_actor(const std::string& compte_id) const;
  void remember_actor(const std::string& compte_id, std::uint64_t version, const SharedActor& actor) const;

  store::Store& store_;
  const Actor system_actor_;
  mutable comptes::Sessions sessions_;
  mutable std::mutex known_mutex_;
  mutable KnownActors known_;
  std::map<std::string, Entry> commands_;
  std::unique_ptr<wifi::Controleur> partage_;
  std::unique_ptr<sync::SauvegardeAuto> sauvegarde_auto_;
};

// The gate with every core command of the principal installation. The team commands hand the Wi-Fi
// host its snapshots through the gate's own sharing controller, or through `partage` when one is
// given (it must outlive the gate). The store is handed to the commands here and nowhere else.
std::unique_ptr<Gate> core_gate(store::Store& store);
std::unique_ptr<Gate> core_gate(store::Store& store, equipe::PartageWifi& partage);

void add_session_commands(Gate& gate, store::Store& store);
void add_data_commands(Gate& gate, store::Store& store);
void add_sync_commands(Gate& gate, store::Store& store);
void add_sauvegarde_auto_commands(Gate& gate);
void add_partage_commands(Gate& gate, store::Store& store);
void add_formation_commands(Gate& gate, store::Store& store);
void add_paie_commands(Gate& gate, store::Store& store);
void add_jour_commands(Gate& gate, store::Store& store);
void add_equipe_commands(Gate& gate, store::Store& store, equipe::PartageWifi& partage);
void add_device_write_commands(Gate& gate, store::Store& store);

}  // namespace domelia::commandes
