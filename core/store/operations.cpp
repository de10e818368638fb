/*
 * Keeps, in the table operations_appliquees, each operation id together with the table and record
 * it wrote, so that a write arriving a second time is recognised. An empty operation id is never
 * looked up or recorded.
 */
#include "core/store/operations.h"

namespace domelia::store {

bool operation_applied(Database& db, const std::string& op_uuid, const std::string& table, const std::string& id) {
  if (op_uuid.empty()) return false;
  auto query = db.prepare("SELECT 1 FROM operations_appliquees WHERE op_uuid = ? AND \"table\" = ? AND id = ?");
  query.bind(1, op_uuid).bind(2, table).bind(3, id);
  return query.step();
}

void note_operation(Database& db, const std::string& op_uuid, const std::string& table, const std::string& id) {
  if (op_uuid.empty()) return;
  auto insert =
      db.prepare("INSERT OR IGNORE INTO operations_appliquees (op_uuid, \"table\", id) VALUES (?, ?, ?)");
  insert.bind(1, op_uuid).bind(2, table).bind(3, id);
  insert.run();
  // The oldest go in batches, so that an ordinary save pays one insert and nothing more.
  const std::int64_t position = db.last_insert_rowid();
  constexpr std::int64_t kBatch = 512;
  // position is the row's rowid, so pruning runs once every 512 inserts. At position 20480, rows
  // up to 480 go and the latest 20000 stay.
  if (position % kBatch != 0) return;
  auto cut = db.prepare("DELETE FROM operations_appliquees WHERE position <= ?");
  cut.bind(1, position - static_cast<std::int64_t>(kAppliedOperationLimit));
  cut.run();
}

void create_operation_rows(Database& db) {
  // The UNIQUE constraint makes noting the same triple again a no-op under INSERT OR IGNORE.
  db.exec("CREATE TABLE IF NOT EXISTS operations_appliquees (position INTEGER PRIMARY KEY, op_uuid TEXT NOT NULL, "
          "\"table\" TEXT NOT NULL, id TEXT NOT NULL, UNIQUE (op_uuid, \"table\", id))");
}

}  // namespace domelia::store
