/*
 * Parses the roles table embedded at build time into one Table on first use and answers every
 * query of roles.h from that parsed copy. Role values missing from the table fall back to the
 * default role through known_or_default, so permissions() and label() always find an entry.
 * Refusal sentences, device write checks, module access rules and per-command module declarations
 * are all read from the same copy. A missing key or a failed consistency check throws during that
 * first parse, before any answer is given.
 */
#include "core/roles/roles.h"

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace domelia::catalogue {
extern const unsigned char roles_json[];
extern const std::size_t roles_json_size;
}  // namespace domelia::catalogue

namespace domelia::roles {

namespace {

// Every permission in declaration order: the loader reads each one from a role's "permissions"
// object, and permission_named searches this list.
constexpr Permission kAll[] = {Permission::peutEcrire, Permission::peutSupprimer, Permission::peutGererEquipe,
                               Permission::peutGererParametres, Permission::peutVoirAudit};

struct Table {
  std::string default_role;
  std::map<std::string, Permissions, std::less<>> permissions;
  std::map<std::string, std::string, std::less<>> labels;
  std::map<std::string, std::string, std::less<>> refusals;
  std::set<std::string, std::less<>> collaborator_choices;
  std::map<std::string, std::vector<std::pair<Permission, std::string>>, std::less<>> device_writes;
  std::string system_identifiant;
  std::string module_member;
  std::set<std::string, std::less<>> every_module;
  std::string module_refusal;
  std::string no_module;
  nlohmann::json command_modules;
};

// Linear search over kAll; a name the table writes that matches no enumerator throws.
Permission permission_named(const std::string& name) {
  for (Permission p : kAll)
    if (permission_name(p) == name) return p;
  throw std::logic_error("roles.json: permission inconnue " + name);
}

// Returns a reference to the matching member, so the loader assigns through it and has() reads
// through it with one switch.
bool& flag(Permissions& p, Permission which) {
  switch (which) {
    case Permission::peutEcrire: return p.peutEcrire;
    case Permission::peutSupprimer: return p.peutSupprimer;
    case Permission::peutGererEquipe: return p.peutGererEquipe;
    case Permission::peutGererParametres: return p.peutGererParametres;
    case Permission::peutVoirAudit: return p.peutVoirAudit;
  }
  throw std::logic_error("permission");
}

// Parsed once; a malformed embedded table is a build fault and stops the program at start.
const Table& table() {
  static const Table parsed = [] {
    const auto data = nlohmann::json::parse(
        std::string_view(reinterpret_cast<const char*>(catalogue::roles_json), catalogue::roles_json_size));
    Table t;
    t.default_role = data.at("role_par_defaut").get<std::string>();
    for (const auto& role : data.at("roles")) {
      const auto value = role.at("valeur").get<std::string>();
      Permissions p;
      for (Permission which : kAll) flag(p, which) = role.at("permissions").at(std::string(permission_name(which))).get<bool>();
      t.permissions[value] = p;
      t.labels[value] = role.at("libelle").get<std::string>();
      // Only the presence of "choix_collaborateur" counts; its value is never read.
      if (role.contains("choix_collaborateur")) t.collaborator_choices.insert(value);
    }
    // Refusal messages are loaded before the device checks so that each check's key can be
    // verified against them while loading.
    for (const auto& [key, message] : data.at("messages_refus").items()) t.refusals[key] = message.get<std::string>();
    const auto& actors = data.at("acteurs");
    for (const auto& [type, checks] : actors.at("appareil").at("ecritures").items())
      for (const auto& check : checks) {
        const auto key = check.at("refus").get<std::string>();
        if (!t.refusals.count(key)) throw std::logic_error("roles.json: message de refus inconnu " + key);
        t.device_writes[type].emplace_back(permission_named(check.at("permission").get<std::string>()), key);
      }
    t.system_identifiant = actors.at("systeme").at("identifiant").get<std::string>();
    if (t.system_identifiant.empty()) throw std::logic_error("roles.json: acteur système sans identifiant");
    const auto& access = data.at("acces_modules");
    t.module_member = access.at("membre_compte").get<std::string>();
    for (const auto& role : access.at("tous_les_modules")) t.every_module.insert(role.get<std::string>());
    t.module_refusal = access.at("refus").get<std::string>();
    // module_refusal() replaces "{module}" without looking for it, so the placeholder must be
    // present here.
    if (t.module_refusal.find("{module}") == std::string::npos) throw std::logic_error("roles.json: refus sans {module}");
    t.no_module = access.at("aucun_module").get<std::string>();
    t.command_modules = access.at("commandes");
    // Labels are filled with the same keys as permissions, so once the default role is known, the
    // finds in permissions() and label() never reach end().
    if (!t.permissions.count(t.default_role)) throw std::logic_error("roles.json: role_par_defaut inconnu");
    return t;
  }();
  return parsed;
}

// Example: a role value "inconnu" that the table lacks becomes the default role; a listed role
// passes through unchanged.
std::string_view known_or_default(std::string_view role) {
  return table().permissions.count(role) ? role : std::string_view(table().default_role);
}

}  // namespace

// The const_cast lets has() share flag(); the returned reference is only read here.
bool Permissions::has(Permission p) const { return flag(const_cast<Permissions&>(*this), p); }

std::string_view permission_name(Permission p) {
  switch (p) {
    case Permission::peutEcrire: return "peutEcrire";
    case Permission::peutSupprimer: return "peutSupprimer";
    case Permission::peutGererEquipe: return "peutGererEquipe";
    case Permission::peutGererParametres: return "peutGererParametres";
    case Permission::peutVoirAudit: return "peutVoirAudit";
  }
  return "";
}

Permissions permissions(std::string_view role) { return table().permissions.find(known_or_default(role))->second; }

std::string label(std::string_view role) { return table().labels.find(known_or_default(role))->second; }

bool collaborator_choice(std::string_view role) { return table().collaborator_choices.count(role) > 0; }

std::optional<std::string> device_refusal(const Permissions& p, std::string_view write_type) {
  auto it = table().device_writes.find(write_type);
  // A write type that "ecritures" does not declare gets the "wifi_role_defaut" sentence, and
  // refusal() throws if the table lacks that key.
  if (it == table().device_writes.end()) return refusal("wifi_role_defaut");
  // Checks run in the table's order and stop at the first missing permission: with checks
  // [peutEcrire, peutSupprimer] and only peutEcrire granted, the second check's sentence is
  // returned.
  for (const auto& [permission, key] : it->second)
    if (!p.has(permission)) return refusal(key);
  return std::nullopt;
}

const std::string& system_identifiant() { return table().system_identifiant; }

const std::string& module_member() { return table().module_member; }

// Exact match on the role value, with no fallback to the default role, unlike permissions().
bool every_module(std::string_view role) { return table().every_module.count(role) > 0; }

std::string module_refusal(std::string_view module_name) {
  std::string text = table().module_refusal;
  // "{module}" is 8 characters, and the load-time check means find() cannot return npos here. Only
  // the first occurrence is replaced.
  return text.replace(text.find("{module}"), 8, module_name);
}

const std::string& no_module_message() { return table().no_module; }

// Collects, in this order, the string value of the argument named by "argument", then the fixed
// "modules" list, then the module of each "si_vrai" key whose argument is boolean true; duplicates
// are kept. Example: {"argument":"table","si_vrai":{"photos":"m7"}} with args
// {"table":"budget_foyer","photos":true} yields ["budget_foyer","m7"]. When args is not an object,
// only the fixed list is read.
std::vector<std::string> command_modules(std::string_view command, const nlohmann::json& args) {
  std::vector<std::string> out;
  const auto& declared = table().command_modules;
  auto it = declared.find(std::string(command));
  if (it == declared.end()) return out;
  if (auto arg = it->find("argument"); arg != it->end() && args.is_object()) {
    auto value = args.find(arg->get<std::string>());
    if (value != args.end() && value->is_string()) out.push_back(value->get<std::string>());
  }
  if (auto fixed = it->find("modules"); fixed != it->end())
    for (const auto& m : *fixed) out.push_back(m.get<std::string>());
  if (auto when = it->find("si_vrai"); when != it->end() && args.is_object())
    for (const auto& [key, module] : when->items()) {
      auto value = args.find(key);
      if (value != args.end() && value->is_boolean() && value->get<bool>()) out.push_back(module.get<std::string>());
    }
  return out;
}

const std::string& refusal(std::string_view key) {
  auto it = table().refusals.find(key);
  if (it == table().refusals.end()) throw std::logic_error("roles.json: message de refus inconnu " + std::string(key));
  return it->second;
}

}  // namespace domelia::roles
