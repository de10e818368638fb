#pragma once
// The two key/value tables: `parametres` (settings, "structure" among them) and `meta` (internal values).
// Values are stored as JSON text.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/store/database.h"

namespace domelia::store {

enum class KeyValueTable { parametres, meta };

// Inside the caller's transaction. A stored value that no longer parses reads as absent. `meta`
// "tombstones_sync" reads the deletion markers and cannot be written here.
std::optional<nlohmann::json> read_value(Database& db, KeyValueTable table, std::string_view cle);
void write_value(Database& db, KeyValueTable table, std::string_view cle, const nlohmann::json& valeur);

}  // namespace domelia::store

#include <string>

#include "core/store/store.h"

namespace domelia::store {

std::optional<nlohmann::json> read_setting(Store& store, KeyValueTable table, std::string_view cle);
void write_setting(Store& store, KeyValueTable table, std::string_view cle, const nlohmann::json& valeur);


}  // namespace domelia::store
