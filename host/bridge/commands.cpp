/*
 * Holds host commands in maps keyed by group and then by name. For group "local", the core gate
 * takes any name it knows before the maps are consulted, so a gate command hides a registered one
 * of the same name.
 */
#include "host/bridge/commands.h"

namespace domelia::bridge {

void CommandRegistry::add(const std::string& group, const std::string& name, Command command) {
  // Adding a name again replaces the command already stored under it.
  groups_[group][name] = std::move(command);
}

bool CommandRegistry::has(const std::string& group, const std::string& name) const {
  if (group == "local" && core_ && core_->knows(name)) return true;
  auto g = groups_.find(group);
  return g != groups_.end() && g->second.count(name) > 0;
}

CommandResult CommandRegistry::run(const std::string& group, const std::string& name, const nlohmann::json& args,
                                   const std::string& session) const {
  if (group == "local" && core_ && core_->knows(name)) return core_->run(name, args, session);
  auto g = groups_.find(group);
  if (g == groups_.end() || !g->second.count(name)) return CommandResult::failure(commandes::unknown_command(name));
  // Only the host commands run inside this try. Any exception from them becomes a failure naming
  // the command.
  try {
    return g->second.at(name)(args);
  } catch (const std::exception&) {
    return CommandResult::failure("Erreur interne pendant la commande " + name + ".");
  }
}

}  // namespace domelia::bridge
