#include "core/store/module_rows.h"

namespace domelia::store {

using nlohmann::json;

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
  const auto keys = module.indexed_keys();
  std::string columns, marks;
  for (const auto& key : keys) {
    columns += quoted_identifier(key) + ", ";
    marks += "?, ";
  }
  auto insert = db.prepare("INSERT OR REPLACE INTO " + quoted_identifier(module.table) + " (" + columns +
                           "donnees) VALUES (" + marks + "?)");
  int i = 1;
  for (const auto& key : keys) {
    if (key == "est_exemple" || key == "est_formation") {
      insert.bind(i++, std::int64_t(is_true(record, key.c_str()) ? 1 : 0));
    } else {
      auto it = record.find(key);
      insert.bind_value(i++, it == record.end() ? json() : *it);
    }
  }
  insert.bind(i, record.dump());
  insert.run();
}

std::optional<json> find_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id) {
  auto query = db.prepare("SELECT donnees FROM " + quoted_identifier(module.table) + " WHERE id = ?");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return json::parse(query.text(0));
}

bool delete_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id) {
  auto remove = db.prepare("DELETE FROM " + quoted_identifier(module.table) + " WHERE id = ?");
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
  while (query.step()) rows.push_back(json::parse(query.text(0)));
  return rows;
}

std::int64_t count_rows(Database& db, const catalogue::ModuleDefinition& module, bool training) {
  auto query = db.prepare("SELECT COUNT(*) FROM " + quoted_identifier(module.table) + " WHERE est_formation = ?");
  query.bind(1, std::int64_t(training ? 1 : 0));
  query.step();
  return query.integer(0);
}

}  // namespace domelia::store
