/*
 * Reads and writes JSON values in the two key/value tables. The `Database` functions run inside
 * the caller's transaction, while `read_setting` and `write_setting` each make one store read or
 * write of their own. The tombstone key of `meta` is redirected: a read returns the marker rows as
 * a list, and a write is refused, so the rows stay the only copy.
 */
#include "core/store/settings.h"

#include <string>

#include "core/json/bornes.h"
#include "core/store/tombstones.h"

namespace domelia::store {

namespace {

// Every value other than `parametres` maps to `meta`. The result is spliced into the SQL text, so
// only these two fixed names ever reach it.
const char* table_name(KeyValueTable table) { return table == KeyValueTable::parametres ? "parametres" : "meta"; }

// The deletion markers keep their internal name but live in rows of their own, written only by the
// record operations.
bool is_tombstone_list(KeyValueTable table, std::string_view cle) {
  return table == KeyValueTable::meta && cle == "tombstones_sync";
}

}  // namespace

std::optional<nlohmann::json> read_value(Database& db, KeyValueTable table, std::string_view cle) {
  if (is_tombstone_list(table, cle)) return load_tombstones(db);
  auto query = db.prepare(std::string("SELECT valeur FROM ") + table_name(table) + " WHERE cle = ?");
  query.bind(1, cle);
  if (!query.step()) return std::nullopt;
  auto parsed = json_bounds::parse(query.text(0));
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

void write_value(Database& db, KeyValueTable table, std::string_view cle, const nlohmann::json& valeur) {
  if (is_tombstone_list(table, cle)) throw StoreError("Cette clé interne ne peut pas être modifiée.");
  // Every way the Structure profile is written (set-up, settings, restore) passes here.
  if (table == KeyValueTable::parametres && cle == "structure") {
    // The profile is checked before the insert, so a refused profile leaves the stored one
    // unchanged. The error carries the refusal's own text.
    if (auto refusal = json_bounds::profile_refusal(valeur)) throw StoreError(*refusal);
  }
  // `INSERT OR REPLACE` makes a write to an existing key overwrite its value, stored as dumped
  // JSON text.
  auto insert = db.prepare(std::string("INSERT OR REPLACE INTO ") + table_name(table) + " (cle, valeur) VALUES (?, ?)");
  insert.bind(1, cle).bind(2, valeur.dump());
  insert.run();
}

std::optional<nlohmann::json> read_setting(Store& store, KeyValueTable table, std::string_view cle) {
  return store.read([&](Database& db) { return read_value(db, table, cle); });
}

void write_setting(Store& store, KeyValueTable table, std::string_view cle, const nlohmann::json& valeur) {
  store.write([&](Database& db) { write_value(db, table, cle, valeur); });
}

}  // namespace domelia::store
