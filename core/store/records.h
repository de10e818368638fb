#pragma once
// Reading module records as the store keeps them. Every change goes through the record operations
// (core/fiches), which write the record, its version, its tombstones and its journal entry together.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/module_rows.h"
#include "core/store/store.h"

namespace domelia::store {

std::vector<nlohmann::json> read_records(Store& store, const std::string& table, Selection which = Selection::toutes);
std::optional<nlohmann::json> read_record(Store& store, const std::string& table, const std::string& id);

// Records per module table, either the real ones or the training ones.
std::map<std::string, std::int64_t> count_records(Store& store, bool training);

}  // namespace domelia::store
