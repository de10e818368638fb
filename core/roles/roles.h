#pragma once
// Roles and their permissions, declared once in catalogue/roles.json (which the interface reads too) and
// compiled into the program. A role value that is not in the table, or no account at all, reads only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace domelia::roles {

enum class Permission { peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit };

struct Permissions {
  bool peutEcrire = false;
  bool peutSupprimer = false;
  bool peutGererEquipe = false;
  bool peutGererParametres = false;
  bool peutVoirAudit = false;

  bool has(Permission p) const;
};

Permissions permissions(std::string_view role);
std::string label(std::string_view role);
// A role the owner may give a collaborator (the table's "choix_collaborateur" entries).
bool collaborator_choice(std::string_view role);

// A refusal message of the table by its key ("enregistrement", "suppression", "wifi_ecriture_lecteur"...).
// An unknown key is a programming fault and stops the program at the first use.
const std::string& refusal(std::string_view key);

// The permission's name as the table writes it ("peutEcrire").
std::string_view permission_name(Permission p);

// The actors that are no role of the table (its "acteurs").
// A Wi-Fi device writes as the account its host authenticated; each write type ("upsert", "delete")
// needs the permissions listed for it, in order. The refusal of the first one `p` lacks, or nothing
// when the write is allowed; a type the table does not declare gets the default refusal.
std::optional<std::string> device_refusal(const Permissions& p, std::string_view write_type);
// The core's own actor: what the Wi-Fi host reports by itself (first accesses, invitation states) and
// the pull cycle's batches are stored and journalled under this name. It holds no permission.
const std::string& system_identifiant();

// Per-module access (the table's "acces_modules"). An account lists the module ids it may work on in
// its member `module_member()`; without that member it has every module, and so has always a role of
// `every_module`. What a module's name means (a table, an id) is the catalogue's: see
// core/comptes/modules_autorises.h, which applies these rules.
const std::string& module_member();
bool every_module(std::string_view role);
// The refusal naming the module by its name (the catalogue's `nom`).
std::string module_refusal(std::string_view module_name);
// An access list with no module at all is refused with this sentence.
const std::string& no_module_message();
// The names of modules (tables or module ids, as the arguments give them) a command of the gate works
// on, read from its arguments; empty for a command that names no module.
std::vector<std::string> command_modules(std::string_view command, const nlohmann::json& args);

}  // namespace domelia::roles
