/*
 * Writes and reads the Sync package. Export gathers each catalogue module's `reelles` rows and the
 * tombstones into one indented JSON text. Import checks the whole package shape first, then in one
 * store write applies the tombstones and merges each table by version. `merge_rule` sorts incoming
 * records into added, replaced and conflicting, with `records_differ` deciding whether
 * same-version records truly differ. Conflicts are returned to the caller, not written.
 */
#include "core/sync/paquet.h"

#include <map>

#include "core/catalogue/catalogue.h"
#include "core/fiches/marqueurs.h"
#include "core/json/bornes.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"
#include "core/store/tombstones.h"

namespace domelia::sync {

using nlohmann::json;
using nlohmann::ordered_json;

const char* const kPackageRefused = "Fichier de synchronisation invalide.";

namespace {

// The informative name of this installation in the packages it writes, drawn once and kept.
constexpr const char* kDeviceKey = "appareil_emetteur";

// Runs in its own write transaction before the export's read. The first export stores a name of
// "principal-" plus eight uuid characters, and every later export reads it back.
std::string device_name(store::Store& store) {
  return store.write([&](store::Database& db) {
    auto known = store::read_value(db, store::KeyValueTable::meta, kDeviceKey);
    if (known && known->is_string()) return known->get<std::string>();
    const std::string name = "principal-" + store::new_uuid().substr(0, 8);
    store::write_value(db, store::KeyValueTable::meta, kDeviceKey, name);
    return name;
  });
}

// The version of a record, or nothing when it carries none (or not a number).
std::optional<double> version_of(const ordered_json& record) {
  auto it = record.find("version_enregistrement");
  if (it == record.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string id_of(const ordered_json& record) {
  auto it = record.find("id");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Why a package is refused before anything is written, or nothing: `tables` an object whose module
// members are lists of flat records with an id, `tombstones` a list of objects when present.
std::optional<std::string> refusal_of(const ordered_json& package) {
  // Every shape fault returns the same bare sentence; only a record the bounds check refuses gets
  // its reason appended.
  const std::optional<std::string> refused = std::string(kPackageRefused);
  if (!package.is_object()) return refused;
  auto tables = package.find("tables");
  if (tables == package.end() || !tables->is_object()) return refused;
  // Only catalogue tables are checked; any other member of `tables` is ignored here and by the
  // import alike.
  for (const auto& module : catalogue::modules()) {
    auto rows = tables->find(module.table);
    if (rows == tables->end()) continue;
    if (!rows->is_array()) return refused;
    for (const auto& row : *rows) {
      if (!row.is_object() || id_of(row).empty()) return refused;
      if (auto refusal = json_bounds::record_refusal(row)) return std::string(kPackageRefused) + " " + *refusal;
    }
  }
  auto tombstones = package.find("tombstones");
  // A missing or null list passes, which matches the import, since it skips anything but a
  // non-empty array.
  if (tombstones != package.end() && !tombstones->is_null()) {
    if (!tombstones->is_array()) return refused;
    for (const auto& t : *tombstones)
      if (!t.is_object()) return refused;
  }
  return std::nullopt;
}

}  // namespace

ordered_json Conflict::to_json() const {
  ordered_json out;
  out["table"] = table;
  out["id"] = id;
  out["local"] = local;
  out["distant"] = distant;
  out["source"] = "paquet";
  return out;
}

ExportedPackage export_package(store::Store& store) {
  const std::string device = device_name(store);
  return store.read([&](store::Database& db) {
    ordered_json package;
    package["version_format"] = 1;
    package["appareil_emetteur"] = device;
    package["genere_le"] = store::format_instant(store.now());
    ordered_json tables = ordered_json::object();
    for (const auto& module : catalogue::modules()) {
      ordered_json rows = ordered_json::array();
      for (auto& row : store::select_rows(db, module, store::Selection::reelles)) rows.push_back(ordered_json(std::move(row)));
      tables[module.table] = std::move(rows);
    }
    package["tables"] = std::move(tables);
    const json tombstones = store::load_tombstones(db);
    package["tombstones"] = tombstones;
    ExportedPackage out;
    out.suppressions = tombstones.size();
    // The name carries the store clock in milliseconds, so two exports within the same millisecond
    // get the same name.
    out.fichier = {"sync-dml-" + std::to_string(store::to_millis(store.now())) + ".json", package.dump(2)};
    return out;
  });
}

bool records_differ(ordered_json a, ordered_json b) {
  // Both copies are taken by value, so blanking never touches the caller's records. Members keep
  // their order, so the same members in another order still differ.
  for (auto* r : {&a, &b}) {
    (*r)["modifie_le"] = "";
    (*r)["op_uuid"] = "";
  }
  return a.dump() != b.dump();
}

Merge merge_rule(const std::map<std::string, ordered_json>& local, const ordered_json& incoming, const std::string& table) {
  Merge out;
  for (const auto& record : incoming) {
    const std::string id = id_of(record);
    auto found = local.find(id);
    // The local map is not updated while records are sorted, so two incoming records with the same
    // new id both land in `ajoutes`.
    if (found == local.end()) {
      out.ajoutes.push_back(record);
      continue;
    }
    const auto mine = version_of(found->second);
    const auto theirs = version_of(record);
    // Only the version decides: local 2 against incoming 3 replaces even when the local change is
    // the later one.
    if (mine && theirs && *theirs > *mine) {
      out.remplaces.push_back(record);
    } else if (mine.has_value() == theirs.has_value() && (!mine || *mine == *theirs) &&
               records_differ(found->second, record)) {
      out.conflits.push_back({table, id, found->second, record});
    }
  }
  return out;
}

std::string ImportCounts::message() const {
  return "Synchronisation : " + std::to_string(ajoutes) + " ajouté(s), " + std::to_string(remplaces) + " mis à jour, " +
         std::to_string(supprimes) + " supprimé(s), " + std::to_string(conflits.size()) + " conflit(s) à arbitrer.";
}

Result<ImportCounts> import_package(store::Store& store, const std::string& file_text, const std::string& user) {
  const ordered_json package = json_bounds::parse_ordered(file_text);
  // Every check runs before the transaction opens, so a refused package writes nothing, not even
  // its tombstones.
  if (auto refusal = refusal_of(package)) return Result<ImportCounts>::failure(*refusal);
  try {
    return Result<ImportCounts>::success(store.write([&](store::Database& db) {
      ImportCounts counts;
      auto tombstones = package.find("tombstones");
      // Tombstones go first, so a record deleted and carried again by the same package is missing
      // from the local map below and counts as added.
      if (tombstones != package.end() && tombstones->is_array() && !tombstones->empty())
        counts.supprimes = fiches::apply_tombstones_in(db, store.now(), json(*tombstones), user);
      const auto& tables = package.at("tables");
      for (const auto& module : catalogue::modules()) {
        auto rows = tables.find(module.table);
        if (rows == tables.end()) continue;
        std::map<std::string, ordered_json> local;
        // Reads `toutes` rather than the export's `reelles`, after the tombstones and before this
        // table's own writes.
        for (auto& row : store::select_rows(db, module, store::Selection::toutes)) {
          auto id = row.value("id", std::string());
          local.emplace(std::move(id), ordered_json(std::move(row)));
        }
        auto merge = merge_rule(local, *rows, module.table);
        for (const auto& r : merge.ajoutes) store::put_row(db, module, json(r));
        for (const auto& r : merge.remplaces) store::put_row(db, module, json(r));
        counts.ajoutes += merge.ajoutes.size();
        counts.remplaces += merge.remplaces.size();
        for (auto& c : merge.conflits) counts.conflits.push_back(std::move(c));
      }
      return counts;
    }));
  } catch (const store::StoreError&) {
    // Rolled back whole: the store is as it was before the import.
    return Result<ImportCounts>::failure(kPackageRefused);
  }
}

}  // namespace domelia::sync
