#pragma once
// Deletion markers kept for the sync package: one list under `meta` "tombstones_sync", oldest first,
// unique by (table, id), never longer than kTombstoneLimit.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::store {

inline constexpr std::size_t kTombstoneLimit = 2000;

class TombstoneList {
 public:
  // The stored list; a stored value that is not a list, and entries that are not well-formed, read as none.
  static TombstoneList load(Database& db);
  // Sets the entry under its (table, id): replaced in place when present, appended otherwise.
  void set(const nlohmann::json& entry);
  bool remove(const std::string& table, const std::string& id);
  // Keeps the last kTombstoneLimit entries.
  void cut();
  void save(Database& db) const;
  const std::vector<nlohmann::json>& entries() const { return entries_; }

 private:
  void reindex();
  std::vector<nlohmann::json> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// A tombstone arriving from outside, reduced to its four members; nothing when its table is not a
// module table or its id is empty.
std::optional<nlohmann::json> checked_tombstone(const nlohmann::json& entry);

nlohmann::json read_tombstones(Store& store);
// Merges the list into the stored one (then cut to the limit) and returns the stored list.
nlohmann::json merge_tombstones(Store& store, const nlohmann::json& list);
// Deletes the records the tombstones name, merges them, journals "SYNC_TOMBSTONES" when something went.
std::size_t apply_tombstones(Store& store, const nlohmann::json& list, const std::string& user);

}  // namespace domelia::store
