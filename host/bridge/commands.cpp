#include "host/bridge/commands.h"

namespace domelia::bridge {

void CommandRegistry::add(const std::string& group, const std::string& name, Command command) {
  groups_[group][name] = std::move(command);
}

bool CommandRegistry::has(const std::string& group, const std::string& name) const {
  auto g = groups_.find(group);
  return g != groups_.end() && g->second.count(name) > 0;
}

CommandResult CommandRegistry::run(const std::string& group, const std::string& name,
                                   const nlohmann::json& args) const {
  auto g = groups_.find(group);
  if (g == groups_.end() || !g->second.count(name)) return CommandResult::failure("Commande inconnue : " + name + ".");
  try {
    return g->second.at(name)(args);
  } catch (const std::exception&) {
    return CommandResult::failure("Erreur interne pendant la commande " + name + ".");
  }
}

std::optional<std::string> text_argument(const nlohmann::json& args, const std::string& key, bool required,
                                         std::string& error) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) {
    if (!required) return std::string();
    error = "Argument manquant : " + key + ".";
    return std::nullopt;
  }
  if (!it->is_string()) {
    error = "Argument invalide : " + key + " doit être un texte.";
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace domelia::bridge
