#include "core/store/module_rows.h"

#include <unordered_map>

#include "core/json/bornes.h"

namespace domelia::store {

using nlohmann::json;

namespace {

// The statements of one module table, written once: the catalogue never changes while the program runs.
struct ModuleSql {
  std::vector<std::string> keys;
  std::string insert, find, remove;
  std::string count_training, count_real;
};

const ModuleSql& sql_for(const catalogue::ModuleDefinition& module) {
  static const auto all = [] {
    std::unordered_map<std::string, ModuleSql> built;
    for (const auto& m : catalogue::modules()) {
      ModuleSql sql;
      sql.keys = m.indexed_keys();
      std::string columns, marks;
      for (const auto& key : sql.keys) {
        columns += quoted_identifier(key) + ", ";
        marks += "?, ";
      }
      const auto table = quoted_identifier(m.table);
      sql.insert = "INSERT OR REPLACE INTO " + table + " (" + columns + "donnees) VALUES (" + marks + "?)";
      sql.find = "SELECT donnees FROM " + table + " WHERE id = ?";
      sql.remove = "DELETE FROM " + table + " WHERE id = ?";
      // The literal 1 lets SQLite use the index that holds only training records; the real ones are
      // the rest, counted without reading any record.
      sql.count_training = "SELECT COUNT(*) FROM " + table + " WHERE est_formation = 1";
      sql.count_real = "SELECT (SELECT COUNT(*) FROM " + table + ") - (" + sql.count_training + ")";
      built.emplace(m.table, std::move(sql));
    }
    return built;
  }();
  auto it = all.find(module.table);
  if (it == all.end()) throw StoreError("Table de module inconnue.");
  return it->second;
}

// A stored record is read with the same bounds as any other text: a row written by an older version
// before records had to be flat must not bring the program down.
json stored_record(std::string_view text) {
  json record = json_bounds::parse(text);
  if (record.is_discarded()) throw StoreError("Un enregistrement de la base est illisible.");
  return record;
}

}  // namespace

const catalogue::ModuleDefinition& module_for_table(std::string_view table) {
  const auto* module = catalogue::find_module_by_table(table);
  if (!module) throw StoreError("Table de module inconnue.");
  return *module;
}

bool is_true(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

void put_row(Database& db, const catalogue::ModuleDefinition& module, const json& record) {
  // The one way into a module table: whatever brought the record (a save, an import, a restore, a Sync
  // package, a device), it is a flat object with a version a browser reads exactly.
  if (auto refusal = json_bounds::record_refusal(record)) throw StoreError(*refusal);
  std::string text;
  try {
    text = record.dump();
  } catch (const json::type_error&) {
    // Only text that is not UTF-8 fails here; the bridge's parser never lets it in, an import could.
    throw StoreError("Un texte de l'enregistrement n'est pas lisible (codage UTF-8 invalide).");
  }
  const auto& sql = sql_for(module);
  auto insert = db.prepare(sql.insert);
  int i = 1;
  for (const auto& key : sql.keys) {
    if (key == "est_exemple" || key == "est_formation") {
      insert.bind(i++, std::int64_t(is_true(record, key.c_str()) ? 1 : 0));
    } else {
      auto it = record.find(key);
      insert.bind_value(i++, it == record.end() ? json() : *it);
    }
  }
  insert.bind(i, text);
  insert.run();
}

std::optional<json> find_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id) {
  auto query = db.prepare(sql_for(module).find);
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return stored_record(query.text(0));
}

bool delete_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id) {
  auto remove = db.prepare(sql_for(module).remove);
  remove.bind(1, id);
  remove.run();
  return db.changes() > 0;
}

std::vector<json> select_rows(Database& db, const catalogue::ModuleDefinition& module, Selection which) {
  std::string sql = "SELECT donnees FROM " + quoted_identifier(module.table);
  if (which == Selection::formation) sql += " WHERE est_formation = 1";
  if (which == Selection::reelles) sql += " WHERE est_formation = 0";
  auto query = db.prepare(sql + " ORDER BY rowid");
  std::vector<json> rows;
  while (query.step()) rows.push_back(stored_record(query.text(0)));
  return rows;
}

std::vector<json> select_members(Database& db, const catalogue::ModuleDefinition& module,
                                const std::vector<std::string>& keys, Selection which) {
  // The paths are bound: a key is a value here, never part of the statement's text.
  std::string sql = "SELECT id, est_exemple";
  for (std::size_t i = 0; i < keys.size(); ++i) sql += ", json_extract(donnees, ?" + std::to_string(i + 1) + ")";
  sql += " FROM " + quoted_identifier(module.table);
  if (which == Selection::formation) sql += " WHERE est_formation = 1";
  if (which == Selection::reelles) sql += " WHERE est_formation = 0";
  auto query = db.prepare(sql + " ORDER BY rowid");
  for (std::size_t i = 0; i < keys.size(); ++i) query.bind(int(i + 1), "$.\"" + keys[i] + "\"");
  std::vector<json> rows;
  while (query.step()) {
    json record = {{"id", query.text(0)}, {"est_exemple", query.integer(1) == 1}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!query.is_null(int(i + 2))) record[keys[i]] = query.value(int(i + 2));
    }
    rows.push_back(std::move(record));
  }
  return rows;
}

std::int64_t count_rows(Database& db, const catalogue::ModuleDefinition& module, bool training) {
  const auto& sql = sql_for(module);
  auto query = db.prepare(training ? sql.count_training : sql.count_real);
  query.step();
  return query.integer(0);
}

}  // namespace domelia::store
