#pragma once
// The record operations: every change of a module record goes through Save record or Delete records,
// which write the record, its version, its tombstones and its journal entry in one transaction. They sit
// above the store (which knows SQLite and the rows) and the journal (which chains the entries).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::fiches {

// Creates or updates one record and returns it as stored. The same `op_uuid` arriving again changes
// nothing and journals nothing, even after later writes of the record (it is then returned as it
// stands; deleted since, the save is refused). A training save sets `est_formation`, journals nothing
// and leaves the tombstones alone.
nlohmann::json save_record(store::Store& store, const std::string& table, const nlohmann::json& data,
                           const std::string& user, bool training = false);

// The same inside the caller's transaction, for writers that hold one already (an import that must
// stand or fall as a whole). `now` is the instant the record takes.
nlohmann::json save_record_in(store::Database& db, std::chrono::system_clock::time_point now,
                              const std::string& table, const nlohmann::json& data, const std::string& user,
                              bool training = false);

// Deletes the given ids (unknown ids are ignored), tombstones every one, journals "SUPPRESSION_GROUPEE".
// Returns the number of ids given; an empty list does nothing, and so does an `op_uuid` already
// applied (a device's delete arriving again, whatever happened to the record since).
std::size_t delete_records(store::Store& store, const std::string& table, const std::vector<std::string>& ids,
                           const std::string& user, const std::string& op_uuid = {});

// The same inside the caller's transaction.
std::size_t delete_records_in(store::Database& db, std::chrono::system_clock::time_point now,
                              const std::string& table, const std::vector<std::string>& ids, const std::string& user,
                              const std::string& op_uuid = {});

}  // namespace domelia::fiches
