/*
 * Reads one typed argument from a JSON object. On a wrong shape it returns nullopt and writes a
 * French sentence that names the key into `error`; on success it leaves `error` untouched. An
 * absent key and a null value are treated alike.
 */
#include "core/commandes/arguments.h"

namespace domelia::commandes {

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

std::optional<bool> boolean_argument(const nlohmann::json& args, const std::string& key, std::string& error) {
  auto it = args.find(key);
  // A missing argument and an explicit false cannot be told apart by the caller.
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean()) {
    error = "Argument invalide : " + key + " doit être vrai ou faux.";
    return std::nullopt;
  }
  return it->get<bool>();
}

}  // namespace domelia::commandes
