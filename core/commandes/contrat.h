#pragma once
// The command contract: catalogue/commandes.json, compiled into the program, declares every command of
// the gate with what it needs and the arguments it takes. The gate checks each call's arguments against
// it before the command runs; the interface's command client is typed from the same file.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result/result.h"

namespace domelia::commandes::contrat {

struct Declaration {
  std::string exige;       // aucune, session, permission, appareil or systeme
  std::string permission;  // with `permission`: the role table's flag the command needs
  std::string refus;       // with `permission`: the key of the roles.json sentence given otherwise
  nlohmann::ordered_json arguments;  // name -> {type, obligatoire?, bounds...}, in the order they are checked
};

// Every declared command by name. Parsed once; a malformed embedded file stops the program at start.
const std::map<std::string, Declaration>& declarations();

// The declaration of `name`, or null when the file does not declare it.
const Declaration* declaration(const std::string& name);

// The arguments of one call against a declaration: success, or the French sentence of the first
// argument refused (missing, of another type, or out of its bounds). Arguments not declared are left
// to the command.
Status check_arguments(const Declaration& declaration, const nlohmann::json& args);

// Parses a contract text (exposed for tests).
std::map<std::string, Declaration> parse(std::string_view json_text);

}  // namespace domelia::commandes::contrat
