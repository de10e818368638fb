/*
 * Reads module records and per-table record counts, each inside one read transaction of the store,
 * so every result comes from one consistent state. A table name is resolved to its module before
 * that transaction opens.
 */
#include "core/store/records.h"


namespace domelia::store {

using nlohmann::json;

std::vector<json> read_records(Store& store, const std::string& table, Selection which) {
  const auto& module = module_for_table(table);
  return store.read([&](Database& db) { return select_rows(db, module, which); });
}

std::optional<json> read_record(Store& store, const std::string& table, const std::string& id) {
  const auto& module = module_for_table(table);
  return store.read([&](Database& db) { return find_row(db, module, id); });
}

std::map<std::string, std::int64_t> count_records(Store& store, bool training) {
  return store.read([&](Database& db) {
    std::map<std::string, std::int64_t> counts;
    // Every catalogue module gets an entry keyed by its table name, even one with no rows.
    // `training` chooses which rows `count_rows` counts.
    for (const auto& module : catalogue::modules()) counts[module.table] = count_rows(db, module, training);
    return counts;
  });
}

}  // namespace domelia::store
