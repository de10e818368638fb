#pragma once
// Restoring a backup's module tables: every listed table is emptied and refilled as it comes, all in one
// transaction, so a bad record anywhere leaves every table as it was.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::fiches {

struct ReplaceResult {
  std::size_t tables = 0;
  std::size_t lignes = 0;
  std::optional<nlohmann::json> structure;
};

// `content`: module table names with their record lists, and optionally `structure`. Accounts, the
// journal, tombstones and training results are never touched.
ReplaceResult replace_module_tables(store::Store& store, const nlohmann::json& content, const std::string& user);

}  // namespace domelia::fiches
