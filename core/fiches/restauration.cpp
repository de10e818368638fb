/*
 * Replaces whole module tables from a backup's JSON content. Every record and the optional
 * structure profile are checked first, outside any transaction, so a refusal throws before
 * anything changes. Then one store write empties and refills each table given as an array, saves
 * the structure setting and appends one journal entry with the counts.
 */
#include "core/fiches/restauration.h"

#include "core/catalogue/catalogue.h"
#include "core/journal/journal.h"
#include "core/json/bornes.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"

namespace domelia::fiches {

using nlohmann::json;
using namespace domelia::store;

ReplaceResult replace_module_tables(Store& store, const json& content, const std::string& user) {
  // Anything but an object is refused before any table is looked at.
  if (!content.is_object()) throw StoreError("Le contenu à restaurer doit être un objet.");
  // Checked before anything is written: a record without an id could not be stored nor found again.
  for (const auto& module : catalogue::modules()) {
    auto it = content.find(module.table);
    // A table missing from the content, or not given as an array, is left as it is in both passes.
    if (it == content.end() || !it->is_array()) continue;
    for (const auto& record : *it) {
      const auto id = record.is_object() ? record.find("id") : record.end();
      if (!record.is_object() || id == record.end() || !id->is_string() || id->get<std::string>().empty())
        throw StoreError("Le contenu à restaurer contient un enregistrement sans identifiant (" + module.table + ").");
      if (auto refusal = json_bounds::record_refusal(record)) throw StoreError(*refusal);
    }
  }
  auto profile = content.find("structure");
  if (profile != content.end() && profile->is_object()) {
    if (auto refusal = json_bounds::profile_refusal(*profile)) throw StoreError(*refusal);
  }
  return store.write([&](Database& db) {
    db.changes_unknown();  // the tables are rewritten whole: whoever keeps a copy reads them again
    ReplaceResult result;
    for (const auto& module : catalogue::modules()) {
      auto it = content.find(module.table);
      if (it == content.end() || !it->is_array()) continue;
      // An empty array still empties the table and counts toward tables.
      db.exec("DELETE FROM " + quoted_identifier(module.table));
      for (const auto& record : *it) put_row(db, module, record);
      ++result.tables;
      result.lignes += it->size();
    }
    auto structure = content.find("structure");
    if (structure != content.end() && structure->is_object()) {
      write_value(db, KeyValueTable::parametres, "structure", *structure);
      result.structure = *structure;
    }
    // Appended even when no table and no structure were given, then with tables=0;lignes=0.
    journal::append(db, store.now(), user, "RESTAURATION_SAUVEGARDE", "base_locale",
                    "tables=" + std::to_string(result.tables) + ";lignes=" + std::to_string(result.lignes));
    return result;
  });
}

}  // namespace domelia::fiches
