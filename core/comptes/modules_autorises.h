#pragma once
// Per-module access of an account, by the rules of catalogue/roles.json ("acces_modules") over the
// modules of the catalogue. The gate, the Wi-Fi snapshot served to a device and the Wi-Fi host's write
// check all ask here, so a module is either open to an account everywhere or nowhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace domelia::comptes {

// The module ids `compte` may work on, in the catalogue's order. A role that always has every module
// (the owner), or an account without an access list (every account made before lists existed), has
// them all; ids the catalogue does not know are ignored.
std::vector<std::string> modules_autorises(const nlohmann::json& compte);
bool tous_les_modules(const nlohmann::json& compte);
// `module` is a module id or a module table.
bool module_autorise(const nlohmann::json& compte, std::string_view module);
// The French refusal naming the module when `compte` may not work on it; nothing when it may, or when
// `module` names no module of the catalogue (the command refuses that itself).
std::optional<std::string> refus_module(const nlohmann::json& compte, std::string_view module);

// The list the owner chose, checked: module ids of the catalogue, at least one, without repeats, in
// the catalogue's order. Anything else: the French refusal.
struct ListeModules {
  std::vector<std::string> ids;
  std::string erreur;
};
ListeModules lire_liste_modules(const nlohmann::json& valeur);

}  // namespace domelia::comptes
