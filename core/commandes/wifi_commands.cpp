// The commands of local Wi-Fi sharing. The owner turns it on and off, sees and revokes the devices;
// every unlocked role may ask for a pull after a change it made, and learn that device writes came in
// (so that its open list reloads).
#include <set>

#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/journal/journal.h"
#include "core/store/settings.h"
#include "core/wifi/controleur.h"
#include "core/wifi/ecritures.h"
#include "core/wifi/instantane.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

namespace {

// The device writes the journal holds as refused, newest first: what the Team screen lists.
json refus_recents(store::Store& store) {
  json out = json::array();
  for (const auto& e : journal::latest(store, 500)) {
    if (e.action != wifi::kEcritureRefusee) continue;
    out.push_back({{"horodatage", e.horodatage}, {"utilisateur", e.utilisateur}, {"cible", e.cible}, {"raison", e.details}});
    if (out.size() == 10) break;
  }
  return out;
}

// Whether sharing was on, and on which port, when the program last stopped (a power cut included).
constexpr const char* kCleMemoire = "partage_wifi";

// What the sharing controller reads and journals, through the gate as the system actor.
void add_partage_system_commands(Gate& gate, store::Store& store) {
  const auto system = Requirement::system_only();
  gate.add(wifi::kInstantanePartage, system, [&store](const Call& call) {
    wifi::Partage demande;
    if (auto depuis = call.args.find("depuis"); depuis != call.args.end() && depuis->is_number_unsigned())
      demande.depuis = depuis->get<std::uint64_t>();
    if (auto equipe = call.args.find("equipe"); equipe != call.args.end() && equipe->is_boolean())
      demande.equipe = equipe->get<bool>();
    if (auto revoir = call.args.find("revoir"); revoir != call.args.end()) {
      if (!revoir->is_array()) return CommandResult::failure("Liste des enregistrements à revoir illisible.");
      for (const json& cle : *revoir) {
        std::string error;
        auto table = text_argument(cle, "table", true, error);
        auto id = text_argument(cle, "id", true, error);
        if (!table || !id) return CommandResult::failure(error);
        demande.revoir.emplace(*table, *id);
      }
      // So many that reading them one by one costs more than the whole: the snapshot goes.
      if (demande.revoir.size() > store::kChangeLimit) demande = wifi::Partage{};
    }
    return CommandResult::success(wifi::instantane_ou_difference(store, demande));
  });
  gate.add(wifi::kRefusPartage, system, [&store](const Call&) { return CommandResult::success(refus_recents(store)); });
  gate.add(wifi::kJournalPartage, system, [&store](const Call& call) {
    static const std::set<std::string> actions = {"DEMARRAGE_WIFI_LOCAL", "ARRET_WIFI_LOCAL", "REPRISE_WIFI_LOCAL",
                                                  "REVOCATION_APPAREIL_WIFI"};
    std::string error;
    auto utilisateur = text_argument(call.args, "utilisateur", true, error);
    auto action = text_argument(call.args, "action", true, error);
    auto cible = text_argument(call.args, "cible", false, error);
    auto details = text_argument(call.args, "details", false, error);
    if (!utilisateur || !action || !cible || !details) return CommandResult::failure(error);
    if (!actions.count(*action)) return CommandResult::failure("Action de partage inconnue.");
    journal::append(store, *utilisateur, *action, *cible, *details);
    return CommandResult::success();
  });
  gate.add(wifi::kMemoirePartage, system, [&store](const Call&) {
    auto stored = store::read_setting(store, store::KeyValueTable::meta, kCleMemoire);
    json out = {{"actif", false}, {"port", wifi::kPortWifi}};
    if (stored && stored->is_object()) {
      if (auto it = stored->find("actif"); it != stored->end() && it->is_boolean()) out["actif"] = *it;
      if (auto it = stored->find("port"); it != stored->end() && it->is_number_unsigned() && *it > 0 && *it <= 65535)
        out["port"] = *it;
    }
    return CommandResult::success(out);
  });
  gate.add(wifi::kMemoriserPartage, system, [&store](const Call& call) {
    auto actif = call.args.find("actif");
    auto port = call.args.find("port");
    if (actif == call.args.end() || !actif->is_boolean() || port == call.args.end() || !port->is_number_unsigned() ||
        *port == 0 || *port > 65535)
      return CommandResult::failure("État de partage illisible.");
    store::write_setting(store, store::KeyValueTable::meta, kCleMemoire, {{"actif", *actif}, {"port", *port}});
    return CommandResult::success();
  });
}

}  // namespace

void add_partage_commands(Gate& gate, store::Store& store) {
  add_partage_system_commands(gate, store);
  wifi::Controleur& partage = gate.partage();
  const auto equipe = Requirement::allowed(Permission::peutGererEquipe, "equipe");

  // etat_partage_wifi {} -> {natif, actif, ip, port, url_base, revision, sessions, ecritures_appareils, en_attente}
  gate.add("etat_partage_wifi", equipe, [&partage](const Call&) { return CommandResult::success(partage.etat()); });

  // basculer_partage_wifi {} -> {etat, message}
  gate.add("basculer_partage_wifi", equipe,
           [&partage](const Call& call) { return partage.basculer(call.actor->identifiant); });

  // revoquer_appareil_wifi {poignee} -> {etat, message}
  gate.add("revoquer_appareil_wifi", equipe, [&partage](const Call& call) {
    std::string error;
    auto poignee = text_argument(call.args, "poignee", true, error);
    if (!poignee) return CommandResult::failure(error);
    return partage.revoquer(*poignee, call.actor->identifiant);
  });

  // tirer_partage_wifi {} -> null: a cycle soon, after a change of the principal (not waited for)
  gate.add("tirer_partage_wifi", Requirement::unlocked(), [&partage](const Call&) {
    partage.tirer_maintenant();
    return CommandResult::success();
  });

  // activite_partage_wifi {} -> {actif, ecritures_appareils}
  gate.add("activite_partage_wifi", Requirement::unlocked(), [&partage](const Call&) {
    const json e = partage.etat();
    return CommandResult::success({{"actif", e["actif"]}, {"ecritures_appareils", e["ecritures_appareils"]}});
  });
}

}  // namespace domelia::commandes
