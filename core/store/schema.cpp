#include "core/store/schema.h"

#include <set>

#include "core/catalogue/catalogue.h"
#include "core/store/module_rows.h"
#include "core/store/operations.h"
#include "core/store/store.h"
#include "core/store/tombstones.h"

namespace domelia::store {

namespace {

void index(Database& db, const std::string& table, const std::string& column) {
  db.exec("CREATE INDEX IF NOT EXISTS " + quoted_identifier(table + "_" + column) + " ON " + quoted_identifier(table) +
          " (" + quoted_identifier(column) + ")");
}

// Only the rows where the flag is 1: an ordinary record never touches these indexes when it is
// written, while training records and samples are still found without reading the whole table.
void flag_index(Database& db, const std::string& table, const std::string& flag) {
  db.exec("CREATE INDEX IF NOT EXISTS " + quoted_identifier(table + "_" + flag + "_1") + " ON " +
          quoted_identifier(table) + " (" + quoted_identifier(flag) + ") WHERE " + quoted_identifier(flag) + " = 1");
}

void create_tables(Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS comptes (id TEXT PRIMARY KEY NOT NULL, identifiant, role, actif, "
          "donnees TEXT NOT NULL)");
  for (const char* c : {"identifiant", "role", "actif"}) index(db, "comptes", c);
  db.exec("CREATE TABLE IF NOT EXISTS parametres (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS journal (id TEXT PRIMARY KEY NOT NULL, horodatage TEXT NOT NULL, "
          "utilisateur TEXT NOT NULL, action TEXT NOT NULL, cible TEXT NOT NULL, details TEXT NOT NULL, "
          "hash_precedent TEXT NOT NULL, hash_courant TEXT NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS meta (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS formation (id TEXT PRIMARY KEY NOT NULL, apprenant_id, module_id, etat, "
          "donnees TEXT NOT NULL)");
  for (const char* c : {"apprenant_id", "module_id", "etat"}) index(db, "formation", c);

  // Each row keeps the record as JSON and its stored columns.
  for (const auto& module : catalogue::modules()) {
    std::string columns = "id TEXT PRIMARY KEY NOT NULL";
    for (const auto& c : catalogue::stored_columns(module))
      if (c.cle != "id") columns += ", " + quoted_identifier(c.cle);
    db.exec("CREATE TABLE IF NOT EXISTS " + quoted_identifier(module.table) + " (" + columns +
            ", donnees TEXT NOT NULL)");
  }
}

// Version 1 indexed every key column of the module tables and the journal's action and target. No
// query reads them (lists are read whole and searched by the interface), yet every save wrote a page
// of each: they went with version 2.
void drop_unread_indexes(Database& db) {
  for (const auto& module : catalogue::modules()) {
    const auto keys = module.indexed_keys();
    for (std::size_t i = 1; i < keys.size(); ++i)
      db.exec("DROP INDEX IF EXISTS " + quoted_identifier(module.table + "_" + keys[i]));
  }
  for (const char* c : {"action", "cible"}) db.exec(std::string("DROP INDEX IF EXISTS journal_") + c);
}

// The indexes the program's queries use: the journal in chain order, training records and samples.
void create_indexes(Database& db) {
  index(db, "journal", "horodatage");
  for (const auto& module : catalogue::modules()) {
    flag_index(db, module.table, "est_formation");
    flag_index(db, module.table, "est_exemple");
  }
}

// The stored columns follow the catalogue: a column it names that a table lacks is added, and when the
// columns were written under another catalogue (a store of version 3 or older has none of the day's)
// every row's are written again from its record. Nothing happens when they are up to date.
void bring_stored_columns_up_to_date(Database& db) {
  const std::string& signature = catalogue::stored_columns_signature();
  {
    auto query = db.prepare("SELECT valeur FROM meta WHERE cle = 'colonnes_enregistrements'");
    if (query.step() && query.text(0) == signature) return;
  }
  for (const auto& module : catalogue::modules()) {
    std::set<std::string> present;
    {
      auto info = db.prepare("SELECT name FROM pragma_table_info(?)");
      info.bind(1, module.table);
      while (info.step()) present.insert(info.text(0));
    }
    for (const auto& c : catalogue::stored_columns(module)) {
      if (!present.count(c.cle))
        db.exec("ALTER TABLE " + quoted_identifier(module.table) + " ADD COLUMN " + quoted_identifier(c.cle));
      // The day reads its rows through these: a flag's few 1s, a date key's range.
      if (!c.condition.is_null()) flag_index(db, module.table, c.cle);
      if (!c.date.empty()) index(db, module.table, c.cle);
    }
    rewrite_stored_columns(db, module);
  }
  auto put = db.prepare("INSERT OR REPLACE INTO meta (cle, valeur) VALUES ('colonnes_enregistrements', ?)");
  put.bind(1, signature);
  put.run();
}

}  // namespace

void create_schema(Database& db) {
  auto version_query = db.prepare("PRAGMA user_version");
  version_query.step();
  const auto version = version_query.integer(0);
  version_query.reset();
  if (version > kSchemaVersion)
    throw StoreError("Ce fichier de données vient d'une version plus récente de l'application.");
  if (version == kSchemaVersion) {
    bring_stored_columns_up_to_date(db);
    return;
  }

  // All in the caller's transaction with the version change: a stop at any moment leaves the file as
  // it was or fully brought up to date.
  if (version == 0) create_tables(db);
  if (version == 1) drop_unread_indexes(db);
  create_indexes(db);
  create_tombstone_rows(db);
  if (version == 1) move_tombstone_list_into_rows(db);
  create_operation_rows(db);
  bring_stored_columns_up_to_date(db);
  db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

}  // namespace domelia::store
