/*
 * Keeps the deletion markers as rows of `tombstones_sync`, where the integer key `position` gives
 * list order and (table, id) is unique. Incoming entries pass `checked_tombstone`. `set_tombstone`
 * then updates a present marker in place or appends a new one, and `cut_tombstones` deletes the
 * lowest positions beyond `kTombstoneLimit`. A row count remembered on the connection spares a
 * `COUNT` per change, and set, remove and cut keep it in step. The store-level functions wrap
 * these in one read or write; the rest run in the caller's transaction.
 */
#include "core/store/tombstones.h"

#include "core/catalogue/catalogue.h"
#include "core/store/module_rows.h"

namespace domelia::store {

using nlohmann::json;

namespace {

// The meta key under which version 1 kept the whole list as one value.
constexpr const char* kListKey = "tombstones_sync";

// How many rows the table holds, kept by the connection so that a delete never counts them.
struct TombstoneCount {
  std::int64_t rows = 0;
};

TombstoneCount& count(Database& db) {
  // Counted once per connection, then adjusted by each change instead of being counted again.
  if (auto* known = db.remembered<TombstoneCount>()) return *known;
  auto query = db.prepare("SELECT COUNT(*) FROM tombstones_sync");
  query.step();
  return db.remember(TombstoneCount{query.integer(0)});
}

std::string text_member(const json& entry, const char* name) {
  auto it = entry.find(name);
  // A missing member, or one that is not a string, reads as empty. For example, an id of 5 becomes
  // empty and the entry is refused.
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void require_list(const json& list) {
  if (!list.is_array()) throw StoreError("La liste des marques de suppression doit être une liste.");
}

void merge_into(Database& db, const json& list) {
  for (const auto& entry : list) {
    // Entries that fail the check are skipped one by one. The cut runs once after the whole list,
    // so a merge that briefly passes the limit still keeps the last `kTombstoneLimit` markers.
    if (auto checked = checked_tombstone(entry)) set_tombstone(db, *checked);
  }
  cut_tombstones(db);
}

std::optional<json> checked_tombstone(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto table = text_member(entry, "table");
  const auto id = text_member(entry, "id");
  // Deletion time and author are copied as text, empty when absent, with no check of their form.
  if (id.empty() || !catalogue::is_module_table(table)) return std::nullopt;
  return json{{"table", table},
              {"id", id},
              {"deleted_at", text_member(entry, "deleted_at")},
              {"deleted_by", text_member(entry, "deleted_by")}};
}

json load_tombstones(Database& db) {
  json list = json::array();
  auto rows = db.prepare("SELECT \"table\", id, deleted_at, deleted_by FROM tombstones_sync ORDER BY position");
  while (rows.step()) {
    auto table = rows.text(0);
    auto id = rows.text(1);
    // Rows with an empty id or a non-module table are skipped here but stay in the table, so they
    // still count toward the limit.
    if (id.empty() || !catalogue::is_module_table(table)) continue;
    list.push_back({{"table", std::move(table)}, {"id", std::move(id)}, {"deleted_at", rows.text(2)},
                    {"deleted_by", rows.text(3)}});
  }
  return list;
}

void set_tombstone(Database& db, const json& checked) {
  const auto& table = checked.at("table").get_ref<const std::string&>();
  const auto& id = checked.at("id").get_ref<const std::string&>();
  const auto& at = checked.at("deleted_at").get_ref<const std::string&>();
  const auto& by = checked.at("deleted_by").get_ref<const std::string&>();
  // Updating in place keeps the row's position, which is its place in the list.
  auto update = db.prepare("UPDATE tombstones_sync SET deleted_at = ?, deleted_by = ? WHERE \"table\" = ? AND id = ?");
  update.bind(1, at).bind(2, by).bind(3, table).bind(4, id);
  update.run();
  // `changes()` gives the rows the update touched. A result of 0 means (table, id) had no marker
  // yet.
  if (db.changes() > 0) return;
  // The count is loaded before the insert. Loading it after would already include the new row, and
  // the increment would count that row twice.
  auto& known = count(db);
  // A new position is always above every existing one: the marker goes to the end of the list.
  auto insert = db.prepare("INSERT INTO tombstones_sync (\"table\", id, deleted_at, deleted_by) VALUES (?, ?, ?, ?)");
  insert.bind(1, table).bind(2, id).bind(3, at).bind(4, by);
  insert.run();
  ++known.rows;
}

bool remove_tombstone(Database& db, const std::string& table, const std::string& id) {
  auto remove = db.prepare("DELETE FROM tombstones_sync WHERE \"table\" = ? AND id = ?");
  remove.bind(1, table).bind(2, id);
  remove.run();
  if (db.changes() == 0) return false;
  // Adjusted only when already remembered; otherwise the next `count()` reads the table as it is
  // then.
  if (auto* known = db.remembered<TombstoneCount>()) --known->rows;
  return true;
}

std::optional<std::pair<std::int64_t, json>> find_tombstone(Database& db, const std::string& table, const std::string& id) {
  auto query = db.prepare("SELECT position, deleted_at, deleted_by FROM tombstones_sync WHERE \"table\" = ? AND id = ?");
  query.bind(1, table).bind(2, id);
  if (!query.step()) return std::nullopt;
  return std::make_pair(query.integer(0),
                        json{{"table", table}, {"id", id}, {"deleted_at", query.text(1)}, {"deleted_by", query.text(2)}});
}

bool has_tombstone(Database& db, const std::string& table, const std::string& id) {
  auto query = db.prepare("SELECT 1 FROM tombstones_sync WHERE \"table\" = ? AND id = ?");
  query.bind(1, table).bind(2, id);
  return query.step();
}

void cut_tombstones(Database& db) {
  auto& known = count(db);
  // With 2005 rows and a limit of 2000 the excess is 5, so the five lowest positions, the oldest
  // markers, are deleted.
  const auto excess = known.rows - static_cast<std::int64_t>(kTombstoneLimit);
  if (excess <= 0) return;
  auto cut = db.prepare(
      "DELETE FROM tombstones_sync WHERE position IN (SELECT position FROM tombstones_sync ORDER BY position LIMIT ?)");
  cut.bind(1, excess);
  cut.run();
  // Subtracts the rows actually deleted, so the remembered count matches the table.
  known.rows -= db.changes();
}

void create_tombstone_rows(Database& db) {
  // With `position` as `INTEGER PRIMARY KEY`, SQLite assigns an omitted position one above the
  // largest present. The append in `set_tombstone` relies on this.
  db.exec("CREATE TABLE IF NOT EXISTS tombstones_sync (position INTEGER PRIMARY KEY, \"table\" TEXT NOT NULL, "
          "id TEXT NOT NULL, deleted_at TEXT NOT NULL, deleted_by TEXT NOT NULL, UNIQUE (\"table\", id))");
}

void move_tombstone_list_into_rows(Database& db) {
  json stored;
  {
    auto query = db.prepare("SELECT valeur FROM meta WHERE cle = ?");
    query.bind(1, kListKey);
    // Parsed without exceptions: text that is not JSON becomes a discarded value, which is not an
    // array and so merges as no list.
    if (query.step()) stored = json::parse(query.text(0), nullptr, false);
  }
  if (stored.is_array()) merge_into(db, stored);
  // The `meta` value is deleted whatever it held, so no old copy remains beside the rows.
  auto remove = db.prepare("DELETE FROM meta WHERE cle = ?");
  remove.bind(1, kListKey);
  remove.run();
}

json read_tombstones(Store& store) {
  return store.read([](Database& db) { return load_tombstones(db); });
}

json merge_tombstones(Store& store, const json& list) {
  // Checked before the write is queued, so a non-list is refused without opening a transaction.
  require_list(list);
  return store.write([&](Database& db) {
    merge_into(db, list);
    // Returns the list as stored after the merge and cut, read within the same write.
    return load_tombstones(db);
  });
}

}  // namespace domelia::store
