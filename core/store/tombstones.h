#pragma once
// Deletion markers kept for the sync package: rows of the table `tombstones_sync` in insertion order
// (oldest first), unique by (table, id), never more than kTombstoneLimit after a change. A marker
// set again keeps its place with its new values. Rows read back as the list the sync package carries.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::store {

inline constexpr std::size_t kTombstoneLimit = 2000;

// A tombstone arriving from outside, reduced to its four members; nothing when its table is not a
// module table or its id is empty.
std::optional<nlohmann::json> checked_tombstone(const nlohmann::json& entry);

// Row access, inside the caller's transaction.
// The markers in list order; rows naming a table outside the five modules are left out.
nlohmann::json load_tombstones(Database& db);
// Sets the marker of (table, id): its values change in place when present, it is appended otherwise.
void set_tombstone(Database& db, const nlohmann::json& checked);
// Removes the marker of (table, id); true when there was one.
bool remove_tombstone(Database& db, const std::string& table, const std::string& id);
// The marker of (table, id) and its place in the list, when there is one.
std::optional<std::pair<std::int64_t, nlohmann::json>> find_tombstone(Database& db, const std::string& table,
                                                                     const std::string& id);
// Whether (table, id) has a marker.
bool has_tombstone(Database& db, const std::string& table, const std::string& id);
// Keeps the last kTombstoneLimit markers.
void cut_tombstones(Database& db);

// Schema steps: the table, and the move of a list stored by an earlier version (a value that is not a
// list counts as none; entries that are not well-formed are dropped, as the list always read them).
void create_tombstone_rows(Database& db);
void move_tombstone_list_into_rows(Database& db);

nlohmann::json read_tombstones(Store& store);
// Merges the list into the stored one (then cut to the limit) and returns the stored list.
nlohmann::json merge_tombstones(Store& store, const nlohmann::json& list);
// Throws StoreError unless `list` is a list of markers.
void require_list(const nlohmann::json& list);
// Merges the list into the rows (inside the caller's transaction), then cuts them to the limit.
void merge_into(Database& db, const nlohmann::json& list);

}  // namespace domelia::store
