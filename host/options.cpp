#include "host/options.h"

namespace domelia {

const char* const kUsage =
    "Utilisation : domelia [--navigateur] [--donnees DOSSIER] [--port-local N]\n"
    "  --navigateur       sans fenêtre : affiche l'adresse à ouvrir dans un navigateur\n"
    "  --donnees DOSSIER  dossier des données (base SQLite)\n"
    "  --port-local N     port fixe du serveur local 127.0.0.1\n";

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      if (!v) return std::nullopt;
      o.data_folder = *v;
    } else if (a == "--port-local") {
      auto v = value(a);
      if (!v) return std::nullopt;
      unsigned long n = 0;
      bool digits = !v->empty() && v->size() <= 5;
      for (char c : *v) digits = digits && c >= '0' && c <= '9';
      if (digits) n = std::stoul(*v);
      if (!digits || n < 1 || n > 65535) {
        error = "Port local invalide : " + *v + " (attendu : un nombre de 1 à 65535).";
        return std::nullopt;
      }
      o.local_port = static_cast<std::uint16_t>(n);
    } else {
      error = "Option inconnue : " + a + ".";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace domelia
