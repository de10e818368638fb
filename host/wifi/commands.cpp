/*
 * Registers the bridge's six Wi-Fi host commands, all guarded by the team-management permission.
 * Each handler checks its arguments and calls the server. A failure text from the server becomes a
 * failed result, and JSON comes back as compact text.
 */
#include "host/wifi/commands.h"

#include "host/net/http.h"

namespace domelia::wifi {

namespace {
using bridge::CommandResult;

CommandResult as_text(const Json& value) { return CommandResult::success(net::compact_json(value)); }

// An absent or null port gives 0. Otherwise the port must be a non-negative integer up to 65535:
// 8080 passes, but 70000, -1, 8080.5 or "8080" set `error` and yield nullopt.
std::optional<std::uint16_t> port_argument(const Json& args, std::string& error) {
  const Json* port = member(args, "port");
  if (!port || port->is_null()) return 0;  // the listener's default port
  auto value = non_negative_integer(*port);
  if (!value || *value > 65535) {
    error = "Argument invalide : port doit être un entier entre 0 et 65535.";
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(*value);
}
}  // namespace

// The handlers capture `server` by reference, so it must outlive every call made through the
// registry.
void register_wifi_commands(bridge::CommandRegistry& registry, WifiServer& server) {
  // The server and its devices belong to the owner: an unlocked session that may manage the team.
  const auto equipe = commandes::Requirement::allowed(roles::Permission::peutGererEquipe, "equipe");
  registry.add_guarded("hote", "demarrer_serveur_wifi", equipe, [&server](const Json& args) {
    std::string error;
    auto port = port_argument(args, error);
    if (!port) return CommandResult::failure(error);
    auto snapshot = bridge::text_argument(args, "snapshotJson", false, error);
    if (!snapshot) return CommandResult::failure(error);
    // The port is already range-checked here; start still returns either a failure text or the
    // started status JSON.
    auto started = server.start(*port, *snapshot);
    if (auto* failure = std::get_if<std::string>(&started)) return CommandResult::failure(*failure);
    return as_text(std::get<Json>(started));
  });
  registry.add_guarded("hote", "arreter_serveur_wifi", equipe, [&server](const Json&) {
    server.stop();
    return CommandResult::success();
  });
  registry.add_guarded("hote", "etat_serveur_wifi", equipe, [&server](const Json&) { return as_text(server.status()); });
  registry.add_guarded("hote", "maj_snapshot_wifi", equipe, [&server](const Json& args) {
    std::string error;
    auto snapshot = bridge::text_argument(args, "snapshotJson", true, error);
    if (!snapshot) return CommandResult::failure(error);
    // Updating reports the server's failure text the same way start does, rather than ignoring it.
    auto updated = server.update_snapshot(*snapshot);
    if (auto* failure = std::get_if<std::string>(&updated)) return CommandResult::failure(*failure);
    return as_text(std::get<Json>(updated));
  });
  registry.add_guarded("hote", "tirer_mutations_wifi", equipe, [&server](const Json&) { return as_text(server.pull()); });
  // Revoking returns no result, so success is reported whenever a token text is given.
  registry.add_guarded("hote", "revoquer_session_wifi", equipe, [&server](const Json& args) {
    std::string error;
    auto token = bridge::text_argument(args, "token", true, error);
    if (!token) return CommandResult::failure(error);
    server.revoke(*token);
    return CommandResult::success();
  });
}

}  // namespace domelia::wifi
