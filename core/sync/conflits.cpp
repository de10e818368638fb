/*
 * Holds the conflicts an import reported, keyed by table and id, and turns the owner's choice of
 * side into a stored record. `add` records them under the mutex. `resolve` checks the choice,
 * finds the pending pair, and builds the kept side with a fresh version, operation id and change
 * instant. It writes that side with a journal line in one store transaction, and only then drops
 * the pending entry.
 */
#include "core/sync/conflits.h"

#include <algorithm>
#include <cmath>

#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"

namespace domelia::sync {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A missing or non-numeric version counts as 1, and a fractional one is floored, so 4.7 gives 4.
std::int64_t version_or_one(const ordered_json& record) {
  auto it = record.find("version_enregistrement");
  if (it == record.end() || !it->is_number()) return 1;
  return static_cast<std::int64_t>(std::floor(it->get<double>()));
}

}  // namespace

void PendingConflicts::add(const std::vector<Conflict>& conflicts) {
  std::lock_guard lock(mutex_);
  for (const auto& c : conflicts) pending_.insert_or_assign({c.table, c.id}, c);
}

Result<Resolution> PendingConflicts::resolve(store::Store& store, const std::string& table, const std::string& id,
                                             const std::string& choix, const std::string& user) {
  if (choix != "local" && choix != "distant")
    return Result<Resolution>::failure("Argument invalide : choix doit valoir local ou distant.");
  std::lock_guard lock(mutex_);
  auto it = pending_.find({table, id});
  if (it == pending_.end())
    return Result<Resolution>::failure("Ce conflit n'est plus en attente : importez de nouveau le paquet.");
  const Conflict& conflict = it->second;
  const bool local = choix == "local";
  // Both sides at 4 give 5; a side without a version counts as 1, so 3 against none gives 4.
  const auto version = std::max(version_or_one(conflict.local), version_or_one(conflict.distant)) + 1;
  ordered_json kept = local ? conflict.local : conflict.distant;
  kept["version_enregistrement"] = version;
  kept["op_uuid"] = store::new_uuid();
  kept["modifie_le"] = store::format_instant(store.now());
  const json stored(kept);
  store.write([&](store::Database& db) {
    store::put_row(db, store::module_for_table(table), stored);
    journal::append(db, store.now(), user, local ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT", table + ":" + id,
                    "version=" + std::to_string(version));
  });
  // Erased only after the write returns: if `store.write` throws, the exception skips this line
  // and the conflict stays pending for another try.
  pending_.erase(it);
  const std::string shown = id.substr(0, 10);
  return Result<Resolution>::success(
      {stored, "Conflit résolu sur " + shown + (local ? " (version locale conservée)." : " (version distante appliquée).")});
}

}  // namespace domelia::sync
