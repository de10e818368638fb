#pragma once
// Reading command arguments: a wrong shape gives one French sentence naming the argument.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace domelia::commandes {

// A text argument. Missing (or null) is allowed when `required` is false and gives "".
std::optional<std::string> text_argument(const nlohmann::json& args, const std::string& key, bool required,
                                         std::string& error);

// A boolean argument; missing (or null) gives false.
std::optional<bool> boolean_argument(const nlohmann::json& args, const std::string& key, std::string& error);

}  // namespace domelia::commandes
