#include "core/store/schema.h"

#include "core/catalogue/catalogue.h"
#include "core/store/store.h"

namespace domelia::store {

namespace {

void index(Database& db, const std::string& table, const std::string& column) {
  db.exec("CREATE INDEX IF NOT EXISTS " + quoted_identifier(table + "_" + column) + " ON " + quoted_identifier(table) +
          " (" + quoted_identifier(column) + ")");
}

}  // namespace

void create_schema(Database& db) {
  auto version_query = db.prepare("PRAGMA user_version");
  version_query.step();
  const auto version = version_query.integer(0);
  if (version > kSchemaVersion)
    throw StoreError("Ce fichier de données vient d'une version plus récente de l'application.");
  if (version == kSchemaVersion) return;

  db.exec("CREATE TABLE IF NOT EXISTS comptes (id TEXT PRIMARY KEY NOT NULL, identifiant, role, actif, "
          "donnees TEXT NOT NULL)");
  for (const char* c : {"identifiant", "role", "actif"}) index(db, "comptes", c);
  db.exec("CREATE TABLE IF NOT EXISTS parametres (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS journal (id TEXT PRIMARY KEY NOT NULL, horodatage TEXT NOT NULL, "
          "utilisateur TEXT NOT NULL, action TEXT NOT NULL, cible TEXT NOT NULL, details TEXT NOT NULL, "
          "hash_precedent TEXT NOT NULL, hash_courant TEXT NOT NULL)");
  for (const char* c : {"horodatage", "action", "cible"}) index(db, "journal", c);
  db.exec("CREATE TABLE IF NOT EXISTS meta (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS formation (id TEXT PRIMARY KEY NOT NULL, apprenant_id, module_id, etat, "
          "donnees TEXT NOT NULL)");
  for (const char* c : {"apprenant_id", "module_id", "etat"}) index(db, "formation", c);

  for (const auto& module : catalogue::modules()) {
    const auto keys = module.indexed_keys();
    std::string columns = "id TEXT PRIMARY KEY NOT NULL";
    for (std::size_t i = 1; i < keys.size(); ++i) columns += ", " + quoted_identifier(keys[i]);
    db.exec("CREATE TABLE IF NOT EXISTS " + quoted_identifier(module.table) + " (" + columns +
            ", donnees TEXT NOT NULL)");
    for (std::size_t i = 1; i < keys.size(); ++i) index(db, module.table, keys[i]);
  }
  db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

}  // namespace domelia::store
