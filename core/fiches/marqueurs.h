#pragma once
// Deletion markers arriving from outside (a sync package): the records they name go, the markers are
// merged, and the journal says how many went.
#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::fiches {

// Deletes the records the tombstones name, merges them, journals "SYNC_TOMBSTONES" when something went.
std::size_t apply_tombstones(store::Store& store, const nlohmann::json& list, const std::string& user);
// The same inside the caller's transaction (a sync package import stands or falls as a whole).
std::size_t apply_tombstones_in(store::Database& db, std::chrono::system_clock::time_point now,
                                const nlohmann::json& list, const std::string& user);

}  // namespace domelia::fiches
