/*
 * Turns the command-line arguments into an Options value. It reads them left to right and stops at
 * the first problem with a French message, which is returned as the failure. kUsage is the
 * matching help text.
 */
#include "host/options.h"

#include <optional>

namespace domelia {

const char* const kUsage =
    "Utilisation : domelia [--navigateur] [--donnees DOSSIER] [--port-local N]\n"
    "  --navigateur       sans fenêtre : affiche l'adresse à ouvrir dans un navigateur\n"
    "  --donnees DOSSIER  dossier des données (base SQLite)\n"
    "  --port-local N     port fixe du serveur local 127.0.0.1\n";

Result<Options> parse_options(const std::vector<std::string>& args) {
  Options o;
  std::string error;
  // A repeated option overrides the earlier one. --aide does not end the scan, so an unknown
  // option after it still fails.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and advances i so the loop skips it. A
    // missing or empty next argument sets error and yields nothing.
    auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "L'option " + name + " demande une valeur.";
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--navigateur") {
      o.browser_mode = true;
    } else if (a == "--aide" || a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--donnees") {
      auto v = value(a);
      if (!v) return Result<Options>::failure(error);
      o.data_folder = *v;
    } else if (a == "--port-local") {
      auto v = value(a);
      if (!v) return Result<Options>::failure(error);
      unsigned long n = 0;
      // Five digits at most keep std::stoul from throwing or overflowing. "70000" passes here but
      // fails the range test, "0" fails n < 1, and "8a" or "+80" fail the digit test.
      bool digits = !v->empty() && v->size() <= 5;
      for (char c : *v) digits = digits && c >= '0' && c <= '9';
      if (digits) n = std::stoul(*v);
      if (!digits || n < 1 || n > 65535) {
        return Result<Options>::failure("Port local invalide : " + *v + " (attendu : un nombre de 1 à 65535).");
      }
      o.local_port = static_cast<std::uint16_t>(n);
    } else {
      return Result<Options>::failure("Option inconnue : " + a + ".");
    }
  }
  return Result<Options>::success(o);
}

}  // namespace domelia
