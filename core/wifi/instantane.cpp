/*
 * Builds what the Wi-Fi host is given: either a full snapshot of the household, or a difference
 * since a change position the host already holds. A snapshot holds the structure, the accounts,
 * the invitations, the real rows of every catalogue module, the tombstones and the
 * strengthened-login flag. instantane_ou_difference reads the store's current change position
 * inside the same read as the rows. It sends a full snapshot when the host gives no position or
 * the store cannot list the changes since it. Otherwise it sends the rows named by the changes and
 * by the device writes the host asks to see again.
 */
#include "core/wifi/instantane.h"

#include <algorithm>
#include <vector>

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
  // A missing or non-array value gives the host an empty list.
  if (!stored || !stored->is_array()) return json::array();
  for (json& invitation : *stored) {
    if (!invitation.is_object() || invitation.contains("expire_le_ms")) continue;
    auto it = invitation.find("expire_le");
    if (it == invitation.end() || !it->is_string()) continue;
    // An instant that does not parse leaves the invitation without expire_le_ms.
    if (auto ms = store::parse_instant(it->get<std::string>())) invitation["expire_le_ms"] = *ms;
  }
  return std::move(*stored);
}

json lire_comptes(store::Database& db) {
  json comptes = json::array();
  for (auto& account : comptes::read_accounts(db)) comptes.push_back(std::move(account));
  return comptes;
}

json lire_instantane(store::Database& db) {
  json snapshot = json::object();
  auto structure = store::read_value(db, store::KeyValueTable::parametres, "structure");
  // A missing or non-object structure is sent as an empty object.
  snapshot["structure"] = structure && structure->is_object() ? std::move(*structure) : json::object();
  snapshot["comptes"] = lire_comptes(db);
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
}

// The rows named by `changes` and `revoir`, as they stand: each one costs a lookup by its key.
json lire_difference(store::Database& db, const store::Changes& changes, const Partage& demande) {
  json difference = json::object();
  if (changes.structure) {
    auto structure = store::read_value(db, store::KeyValueTable::parametres, "structure");
    difference["structure"] = structure && structure->is_object() ? std::move(*structure) : json::object();
  }
  if (changes.strengthened_login) difference["connexion_renforcee"] = equipe::connexion_renforcee_in(db);
  // demande.equipe forces a fresh copy of the accounts and invitations even when the store saw no
  // change to them.
  if (changes.accounts || demande.equipe) difference["comptes"] = lire_comptes(db);
  if (changes.invitations || demande.equipe)
    difference["invitations"] =
        invitations_for_host(store::read_value(db, store::KeyValueTable::meta, "invitations_equipe"));

  // Copied so that adding the rows to review does not alter the store's own change set.
  auto records = changes.records;
  auto markers = changes.markers;
  for (const auto& [table, id] : demande.revoir) {
    records[table][id] = true;  // the host shows what the device wrote: it goes, unless stored as real
    markers.emplace(table, id);
  }
  json tables = json::object();
  json retires = json::array();
  for (const auto& [table, ids] : records) {
    const auto* module = catalogue::find_module_by_table(table);
    if (!module) continue;
    // Only a flagged entry is listed in retires when its row is missing or is a training record;
    // an unflagged missing row is skipped.
    for (const auto& [id, vu] : ids) {
      auto record = store::find_row(db, *module, id);
      if (record && !store::is_true(*record, "est_formation")) tables[table].push_back(std::move(*record));
      else if (vu) retires.push_back({{"table", table}, {"id", id}});
    }
  }
  std::vector<std::pair<std::int64_t, json>> ajoutes;
  json marques_retirees = json::array();
  for (const auto& [table, id] : markers) {
    // Tables outside the catalogue and empty ids are skipped. A marker still present is added; one
    // no longer present is listed for the host to remove.
    if (!catalogue::is_module_table(table) || id.empty()) continue;
    if (auto found = store::find_tombstone(db, table, id)) ajoutes.push_back(std::move(*found));
    else marques_retirees.push_back({{"table", table}, {"id", id}});
  }
  // In the list's own order, as the host appends them.
  std::sort(ajoutes.begin(), ajoutes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!tables.empty()) difference["tables"] = std::move(tables);
  if (!retires.empty()) difference["retires"] = std::move(retires);
  if (!ajoutes.empty()) {
    json list = json::array();
    for (auto& [position, marker] : ajoutes) list.push_back(std::move(marker));
    difference["tombstones_ajoutes"] = std::move(list);
  }
  if (!marques_retirees.empty()) difference["tombstones_retires"] = std::move(marques_retirees);
  return difference;
}

}  // namespace

json construire_instantane(store::Store& store) {
  return store.read([](store::Database& db) { return lire_instantane(db); });
}

json instantane_ou_difference(store::Store& store, const Partage& demande) {
  return store.read([&](store::Database& db) {
    const std::uint64_t vu = store.change_position();
    if (!demande.depuis) return json{{"ecritures", vu}, {"instantane", lire_instantane(db)}};
    // With nothing new, the answer is the position alone. For example, depuis 12 with the store at
    // 12, nothing to review and no team request gives {"ecritures": 12}.
    if (*demande.depuis == vu && demande.revoir.empty() && !demande.equipe) return json{{"ecritures", vu}};
    auto changes = store.changes_since(*demande.depuis);
    // When the store cannot list the changes since that position, a full snapshot replaces the
    // difference.
    if (!changes) return json{{"ecritures", vu}, {"instantane", lire_instantane(db)}};
    return json{{"ecritures", vu}, {"difference", lire_difference(db, *changes, demande)}};
  });
}

}  // namespace domelia::wifi
