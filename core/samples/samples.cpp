/*
 * Fills and empties the sample records. load_samples writes each catalogue example as a record
 * with a fixed id and fixed metadata, and erase_samples deletes the sample rows straight from the
 * module tables. Each runs as one store.write transaction and journals its count inside that same
 * transaction.
 */
#include "core/samples/samples.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/formulas.h"
#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"

namespace domelia::samples {

using nlohmann::json;

// Passes every catalogue module id, so the journal target below becomes "tous_modules".
std::size_t load_samples(store::Store& store, const std::string& user) {
  std::vector<std::string> all;
  for (const auto& module : catalogue::modules()) all.push_back(module.id);
  return load_samples(store, user, all);
}

std::size_t load_samples(store::Store& store, const std::string& user, const std::vector<std::string>& module_ids) {
  return store.write([&](store::Database& db) {
    // One instant, taken inside the transaction, serves every record and the journal entry.
    const auto now = store.now();
    const auto instant = store::format_instant(now);
    std::size_t created = 0;
    for (const auto& module : catalogue::modules()) {
      if (std::find(module_ids.begin(), module_ids.end(), module.id) == module_ids.end()) continue;
      for (std::size_t n = 1; n <= module.exemples.size(); ++n) {
        // Ids depend only on position: the second example of module4 is "ex-module4-2", which lets
        // a reload recreate just the samples deleted since.
        const std::string id = "ex-" + module.id + "-" + std::to_string(n);
        if (store::find_row(db, module, id)) continue;
        json record = module.exemples[n - 1];
        // Derived fields are computed from the example before the metadata is set.
        catalogue::recompute(module, record);
        record["id"] = id;
        record["op_uuid"] = "op-" + id;
        record["version_enregistrement"] = 1;
        record["cree_le"] = instant;
        record["modifie_le"] = instant;
        record["est_exemple"] = true;
        record["est_formation"] = false;
        store::put_row(db, module, record);
        ++created;
      }
    }
    journal::append(db, now, user, "GENERATION_EXEMPLES",
                    module_ids.size() == catalogue::modules().size() ? "tous_modules" : "modules_autorises", "nb=" + std::to_string(created));
    return created;
  });
}

std::size_t erase_samples(store::Store& store, const std::string& user) {
  return store.write([&](store::Database& db) {
    std::size_t deleted = 0;
    // Rows are deleted directly, so no tombstone is written; changes() gives the rows the
    // preceding DELETE removed.
    for (const auto& module : catalogue::modules()) {
      // The column holds 1 only for a record whose `est_exemple` is exactly true.
      db.exec("DELETE FROM " + store::quoted_identifier(module.table) + " WHERE est_exemple = 1");
      deleted += static_cast<std::size_t>(db.changes());
    }
    journal::append(db, store.now(), user, "EFFACEMENT_EXEMPLES", "tous_modules", "nb=" + std::to_string(deleted));
    return deleted;
  });
}

}  // namespace domelia::samples
