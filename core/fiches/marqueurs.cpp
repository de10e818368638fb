/*
 * Applies incoming deletion markers. apply_tombstones checks the list, returns early when it is
 * empty, and opens one write transaction for apply_tombstones_in. That function deletes the row
 * each valid tombstone names and merges the whole list into the stored tombstones. It journals
 * only when at least one row was actually deleted, all within the caller's transaction.
 */
#include "core/fiches/marqueurs.h"

#include "core/journal/journal.h"
#include "core/store/module_rows.h"
#include "core/store/tombstones.h"

namespace domelia::fiches {

using nlohmann::json;
using namespace domelia::store;

std::size_t apply_tombstones_in(Database& db, std::chrono::system_clock::time_point now, const json& list,
                                const std::string& user) {
  require_list(list);
  if (list.empty()) return 0;
  std::size_t deleted = 0;
  for (const auto& entry : list) {
    auto checked = checked_tombstone(entry);
    // An entry rejected by checked_tombstone deletes nothing, but it is still part of the list
    // that merge_into receives.
    if (!checked) continue;
    // A tombstone wins over the record whatever the record's own dates are.
    if (delete_row(db, module_for_table(checked->at("table").get<std::string>()), checked->at("id").get<std::string>()))
      ++deleted;
  }
  merge_into(db, list);
  // The count is of rows deleted, not of markers. For example, three markers of which only one
  // names a stored row give "nb=1".
  if (deleted > 0) journal::append(db, now, user, "SYNC_TOMBSTONES", "sync_locale", "nb=" + std::to_string(deleted));
  return deleted;
}

std::size_t apply_tombstones(Store& store, const json& list, const std::string& user) {
  require_list(list);
  // An empty list returns 0 without opening a write transaction.
  if (list.empty()) return 0;
  return store.write([&](Database& db) { return apply_tombstones_in(db, store.now(), list, user); });
}

}  // namespace domelia::fiches
