#include "core/store/module_rows.h"

#include <algorithm>
#include <unordered_map>

#include "core/catalogue/formulas.h"
#include "core/json/bornes.h"

namespace domelia::store {

using nlohmann::json;

namespace {

// The statements of one module table, written once: the catalogue never changes while the program runs.
struct ModuleSql {
  std::vector<catalogue::StoredColumn> columns;
  std::string insert, find, remove, rewrite;
  std::string count_training, count_real;
};

const ModuleSql& sql_for(const catalogue::ModuleDefinition& module) {
  static const auto all = [] {
    std::unordered_map<std::string, ModuleSql> built;
    for (const auto& m : catalogue::modules()) {
      ModuleSql sql;
      sql.columns = catalogue::stored_columns(m);
      std::string columns, marks, sets;
      for (const auto& column : sql.columns) {
        columns += quoted_identifier(column.cle) + ", ";
        marks += "?, ";
        if (column.cle != "id") sets += (sets.empty() ? "" : ", ") + quoted_identifier(column.cle) + " = ?";
      }
      const auto table = quoted_identifier(m.table);
      sql.insert = "INSERT OR REPLACE INTO " + table + " (" + columns + "donnees) VALUES (" + marks + "?)";
      sql.rewrite = "UPDATE " + table + " SET " + sets + " WHERE rowid = ?";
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

// Binds the stored columns of `record` from `first` on (`id` is left out when `with_id` is false) and
// answers the next free index.
int bind_columns(Statement& st, const ModuleSql& sql, const json& record, bool with_id, int first) {
  int i = first;
  for (const auto& column : sql.columns) {
    if (column.cle == "id" && !with_id) continue;
    if (!column.date.empty()) {
      auto it = record.find(column.date);
      auto key = it == record.end() ? std::nullopt : catalogue::date_key(*it);
      if (key) st.bind(i++, *key);
      else st.bind_null(i++);
    } else if (!column.condition.is_null()) {
      st.bind(i++, std::int64_t(catalogue::evaluate_condition(column.condition, record) ? 1 : 0));
    } else if (column.cle == "est_exemple" || column.cle == "est_formation") {
      st.bind(i++, std::int64_t(is_true(record, column.cle.c_str()) ? 1 : 0));
    } else {
      auto it = record.find(column.cle);
      st.bind_value(i++, it == record.end() ? json() : *it);
    }
  }
  return i;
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
  insert.bind(bind_columns(insert, sql, record, true, 1), text);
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

std::vector<json> select_columns(Database& db, const catalogue::ModuleDefinition& module,
                                const std::vector<std::string>& keys, const std::string& condition,
                                const std::vector<json>& values) {
  const auto& columns = sql_for(module).columns;
  std::string sql = "SELECT id, est_exemple";
  for (const auto& key : keys) {
    const bool stored = std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return c.cle == key; });
    if (!stored) throw StoreError("Colonne absente de la table " + module.table + ".");
    sql += ", " + quoted_identifier(key);
  }
  sql += " FROM " + quoted_identifier(module.table) + " WHERE est_formation = 0";
  if (!condition.empty()) sql += " AND (" + condition + ")";
  auto query = db.prepare(sql + " ORDER BY rowid");
  for (std::size_t i = 0; i < values.size(); ++i) query.bind_value(int(i + 1), values[i]);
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

void rewrite_stored_columns(Database& db, const catalogue::ModuleDefinition& module) {
  const auto& sql = sql_for(module);
  std::vector<std::pair<std::int64_t, std::string>> rows;
  {
    auto query = db.prepare("SELECT rowid, donnees FROM " + quoted_identifier(module.table));
    while (query.step()) rows.emplace_back(query.integer(0), query.text(1));
  }
  for (const auto& [rowid, text] : rows) {
    // A document that no longer reads keeps its columns as they were: reading it fails as before.
    const json record = json_bounds::parse(text);
    if (record.is_discarded() || !record.is_object()) continue;
    auto update = db.prepare(sql.rewrite);
    update.bind(bind_columns(update, sql, record, false, 1), rowid);
    update.run();
  }
}

std::int64_t count_rows(Database& db, const catalogue::ModuleDefinition& module, bool training) {
  const auto& sql = sql_for(module);
  auto query = db.prepare(training ? sql.count_training : sql.count_real);
  query.step();
  return query.integer(0);
}

}  // namespace domelia::store
