/*
 * Saves and deletes module records. save_record_in merges the data over the stored row, applies
 * the table's rules, raises the version and stamps the instants. A non-training save then notes
 * the operation, drops the id's tombstone, journals and calls repeter_tache. delete_records_in
 * removes the rows, tombstones every id and trims the list, notes the operation and journals one
 * grouped entry. The wrappers run these in store.write with the store's clock, so a throw at any
 * step leaves none of the earlier steps written.
 */
#include "core/fiches/fiches.h"

#include <algorithm>

#include "core/fiches/recurrence.h"
#include "core/fiches/regles_fiches.h"
#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/operations.h"
#include "core/store/tombstones.h"

namespace domelia::fiches {

using nlohmann::json;
using namespace domelia::store;

namespace {

// The id or operation id carried by the data: absent, null and "" all mean "none given".
std::string optional_text(const json& data, const char* key, const char* message) {
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return {};
  // A number, object or array is refused with the caller's message rather than converted, so
  // {"id": 12} fails.
  if (!it->is_string()) throw StoreError(message);
  return it->get<std::string>();
}

}  // namespace

json save_record_in(Database& db, std::chrono::system_clock::time_point now, const std::string& table,
                    const json& data, const std::string& user, bool training) {
  // Resolving the module first makes a non-module table such as "journal" fail before the data is
  // looked at.
  const auto& module = module_for_table(table);
  if (!data.is_object()) throw StoreError("L'enregistrement doit être un objet.");
  std::string id = optional_text(data, "id", "L'identifiant de l'enregistrement doit être un texte.");
  std::string op = optional_text(data, "op_uuid", "L'identifiant d'opération doit être un texte.");
  if (id.empty()) id = new_uuid();
  // Recorded before an op is generated: only a caller's op can arrive again, so only a given op is
  // noted below.
  const bool op_given = !op.empty();
  if (!op_given) op = new_uuid();

  auto stored = find_row(db, module, id);
  // The row's last write carried this same op, so this is a replay: it is returned as stored, with
  // nothing written or journaled.
  if (stored && stored->value("op_uuid", json()) == op) return *stored;
  // Applied before, and the record was written again or deleted since: the later state stands.
  if (op_given && operation_applied(db, op, table, id)) {
    if (stored) return *stored;
    throw StoreError("Cette opération a déjà été appliquée ; la fiche a été supprimée depuis.");
  }

  // Data overrides stored fields key by key, and absent keys keep their stored value. An id, op,
  // version or instants given in the data are overwritten below, so a given version 41 still
  // yields 1 on creation.
  json record = stored ? *stored : json::object();
  for (const auto& [key, value] : data.items()) record[key] = value;
  appliquer_regles(table, record);
  // The stored integer version plus one, else 1: a stored 2 gives 3, and a deleted id that is
  // saved again starts at 1.
  const std::int64_t version =
      (stored && stored->contains("version_enregistrement") && stored->at("version_enregistrement").is_number_integer()
           ? stored->at("version_enregistrement").get<std::int64_t>()
           : 0) +
      1;
  const auto instant = format_instant(now);
  record["id"] = id;
  record["op_uuid"] = op;
  record["version_enregistrement"] = version;
  record["cree_le"] = stored && stored->contains("cree_le") ? stored->at("cree_le") : json(instant);
  record["modifie_le"] = instant;
  record["est_formation"] = training;
  put_row(db, module, record);

  if (!training) {
    if (op_given) note_operation(db, op, table, id);
    remove_tombstone(db, table, id);
    journal::append(db, now, user, stored ? "MODIFICATION" : "CREATION", table + ":" + id,
                    "version=" + std::to_string(version));
    repeter_tache(db, now, table, stored ? &*stored : nullptr, record, user);
  }
  return record;
}

json save_record(Store& store, const std::string& table, const json& data, const std::string& user, bool training) {
  return store.write([&](Database& db) { return save_record_in(db, store.now(), table, data, user, training); });
}

std::size_t delete_records_in(Database& db, std::chrono::system_clock::time_point now, const std::string& table,
                              const std::vector<std::string>& ids, const std::string& user, const std::string& op_uuid) {
  const auto& module = module_for_table(table);
  if (ids.empty()) return 0;
  // Only a replay of every id under this op is skipped; an op applied to some of the ids runs
  // again for all of them.
  if (!op_uuid.empty() &&
      std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return operation_applied(db, op_uuid, table, id); }))
    return 0;
  for (const auto& id : ids) {
    if (id.empty()) throw StoreError("Un identifiant à supprimer est vide.");
  }
  const auto deleted_at = format_instant(now);
  for (const auto& id : ids) delete_row(db, module, id);
  // Every given id is tombstoned whether or not its row existed, and the count returned is of the
  // ids given, not of the rows removed.
  for (const auto& id : ids) {
    set_tombstone(db, {{"table", table}, {"id", id}, {"deleted_at", deleted_at}, {"deleted_by", user}});
  }
  cut_tombstones(db);
  for (const auto& id : ids) note_operation(db, op_uuid, table, id);
  journal::append(db, now, user, "SUPPRESSION_GROUPEE", table, "nb=" + std::to_string(ids.size()));
  return ids.size();
}

std::size_t delete_records(Store& store, const std::string& table, const std::vector<std::string>& ids,
                           const std::string& user, const std::string& op_uuid) {
  // The table and ids are checked before the write is opened; delete_records_in repeats the checks
  // for callers that hold their own transaction.
  module_for_table(table);
  if (ids.empty()) return 0;
  for (const auto& id : ids) {
    if (id.empty()) throw StoreError("Un identifiant à supprimer est vide.");
  }
  return store.write([&](Database& db) { return delete_records_in(db, store.now(), table, ids, user, op_uuid); });
}

}  // namespace domelia::fiches
