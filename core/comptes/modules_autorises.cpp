#include "core/comptes/modules_autorises.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/roles/roles.h"

namespace domelia::comptes {

using nlohmann::json;

namespace {

const catalogue::ModuleDefinition* module_named(std::string_view name) {
  if (const auto* m = catalogue::find_module_by_id(name)) return m;
  return catalogue::find_module_by_table(name);
}

const json* access_list(const json& compte) {
  if (!compte.is_object()) return nullptr;
  auto it = compte.find(roles::module_member());
  return it != compte.end() && it->is_array() ? &*it : nullptr;
}

bool listed(const json& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const json& v) { return v.is_string() && v.get<std::string>() == id; });
}

}  // namespace

bool tous_les_modules(const json& compte) {
  if (!compte.is_object()) return false;
  auto role = compte.find("role");
  if (role != compte.end() && role->is_string() && roles::every_module(role->get<std::string>())) return true;
  return access_list(compte) == nullptr;
}

std::vector<std::string> modules_autorises(const json& compte) {
  std::vector<std::string> out;
  const bool all = tous_les_modules(compte);
  const json* list = access_list(compte);
  for (const auto& m : catalogue::modules())
    if (all || listed(*list, m.id)) out.push_back(m.id);
  return out;
}

bool module_autorise(const json& compte, std::string_view module) {
  const auto* m = module_named(module);
  if (!m) return false;
  if (tous_les_modules(compte)) return true;
  return listed(*access_list(compte), m->id);
}

std::optional<std::string> refus_module(const json& compte, std::string_view module) {
  const auto* m = module_named(module);
  if (!m || module_autorise(compte, module)) return std::nullopt;
  return roles::module_refusal(m->nom);
}

ListeModules lire_liste_modules(const json& valeur) {
  const std::string invalide = "Argument invalide : modules doit être une liste de modules du catalogue.";
  if (!valeur.is_array()) return {{}, invalide};
  for (const json& v : valeur)
    if (!v.is_string() || !catalogue::find_module_by_id(v.get<std::string>())) return {{}, invalide};
  ListeModules out;
  for (const auto& m : catalogue::modules())
    if (listed(valeur, m.id)) out.ids.push_back(m.id);
  if (out.ids.empty()) out.erreur = roles::no_module_message();
  return out;
}

}  // namespace domelia::comptes
