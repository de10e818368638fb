#include "core/wifi/instantane.h"

#include "core/catalogue/catalogue.h"
#include "core/comptes/comptes.h"
#include "core/equipe/connexion.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"
#include "core/store/tombstones.h"

namespace domelia::wifi {

using nlohmann::json;

namespace {

// The host expires an invitation by `expire_le_ms`; one stored with only its ISO instant gets it.
json invitations_for_host(std::optional<json> stored) {
  if (!stored || !stored->is_array()) return json::array();
  for (json& invitation : *stored) {
    if (!invitation.is_object() || invitation.contains("expire_le_ms")) continue;
    auto it = invitation.find("expire_le");
    if (it == invitation.end() || !it->is_string()) continue;
    if (auto ms = store::parse_instant(it->get<std::string>())) invitation["expire_le_ms"] = *ms;
  }
  return std::move(*stored);
}

}  // namespace

json construire_instantane(store::Store& store) {
  return store.read([](store::Database& db) {
    json snapshot = json::object();
    auto structure = store::read_value(db, store::KeyValueTable::parametres, "structure");
    snapshot["structure"] = structure && structure->is_object() ? std::move(*structure) : json::object();
    json comptes = json::array();
    for (auto& account : comptes::read_accounts(db)) comptes.push_back(std::move(account));
    snapshot["comptes"] = std::move(comptes);
    snapshot["invitations"] =
        invitations_for_host(store::read_value(db, store::KeyValueTable::meta, "invitations_equipe"));
    json tables = json::object();
    for (const auto& module : catalogue::modules()) {
      json rows = json::array();
      for (auto& record : store::select_rows(db, module, store::Selection::reelles)) rows.push_back(std::move(record));
      tables[module.table] = std::move(rows);
    }
    snapshot["tables"] = std::move(tables);
    snapshot["tombstones"] = store::load_tombstones(db);
    snapshot["connexion_renforcee"] = equipe::connexion_renforcee_in(db);
    return snapshot;
  });
}

}  // namespace domelia::wifi
