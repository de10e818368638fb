#pragma once
// Row access to the five module tables: each row keeps the record as JSON and its stored columns
// (catalogue::stored_columns: indexed keys, members the household's day reads, the stock-alert flag).
// Table and column names only ever come from the catalogue; values are always bound. Callers hold the
// store's transaction.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/store/database.h"

namespace domelia::store {

// Which records of a table to read: all of them, only training records, or only real ones.
enum class Selection { toutes, formation, reelles };

// The module of a table name arriving from outside; StoreError when it is not one of the five.
const catalogue::ModuleDefinition& module_for_table(std::string_view table);

void put_row(Database& db, const catalogue::ModuleDefinition& module, const nlohmann::json& record);
std::optional<nlohmann::json> find_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id);
bool delete_row(Database& db, const catalogue::ModuleDefinition& module, std::string_view id);
std::vector<nlohmann::json> select_rows(Database& db, const catalogue::ModuleDefinition& module, Selection which);
// Only the members `keys` of each record, with its `id` and `est_exemple`: a reader that needs a few
// fields of many records leaves the rest of each document unread. A member stored as a boolean reads 1
// or 0, an object or a list as its JSON text.
std::vector<nlohmann::json> select_members(Database& db, const catalogue::ModuleDefinition& module,
                                           const std::vector<std::string>& keys, Selection which);
// The real records of the table that meet `condition` (SQL over the table's stored columns, its values
// bound from `values`, in order; empty for all of them), as select_members answers them but read from
// the stored columns `keys` alone: StoreError when one is not a stored column.
std::vector<nlohmann::json> select_columns(Database& db, const catalogue::ModuleDefinition& module,
                                           const std::vector<std::string>& keys, const std::string& condition,
                                           const std::vector<nlohmann::json>& values);
// Writes every row's stored columns again from its record (a store whose columns were written under
// another catalogue).
void rewrite_stored_columns(Database& db, const catalogue::ModuleDefinition& module);
std::int64_t count_rows(Database& db, const catalogue::ModuleDefinition& module, bool training);

// true only when the member is present and exactly the boolean true.
bool is_true(const nlohmann::json& record, const char* key);

}  // namespace domelia::store
