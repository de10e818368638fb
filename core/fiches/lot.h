#pragma once
// Batch writes: many saves in one transaction, each exactly as Save record does it (its own version,
// tombstone removal and journal entry), for the CSV import, the Sync package import and the Wi-Fi pull.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::fiches {

struct RecordToSave {
  std::string table;
  nlohmann::json data;
  bool training = false;
};

// The record a batch stopped at.
struct BatchFailure {
  std::size_t index = 0;  // in the list given, from 0
  std::string id;         // the id the data carried, or ""
  std::string raison;     // why, as the store says it
  std::string message;    // the sentence to show: which record, and why
};

enum class BatchMode {
  // The records before a failing one stay saved; nothing of the failing one is written and the batch
  // stops there (a CSV import keeps its earlier lines).
  keep_earlier,
  // A failing record leaves nothing of the batch written.
  all_or_nothing,
};

struct BatchResult {
  std::vector<nlohmann::json> saved;  // as stored, in the order given
  std::optional<BatchFailure> failure;
};

// A failure of the store itself (disk full, file closed) throws StoreError and leaves nothing written.
BatchResult save_records(store::Store& store, const std::vector<RecordToSave>& records, const std::string& user,
                         BatchMode mode);

// A failing record of save_records_in; the caller's transaction is to be undone.
class BatchError : public store::StoreError {
 public:
  explicit BatchError(BatchFailure failure) : store::StoreError(failure.message), failure_(std::move(failure)) {}
  const BatchFailure& failure() const { return failure_; }

 private:
  BatchFailure failure_;
};

// All the records inside the caller's transaction (a Sync package import wraps its whole work in one):
// throws BatchError naming the first record that fails.
std::vector<nlohmann::json> save_records_in(store::Database& db, std::chrono::system_clock::time_point now,
                                            const std::vector<RecordToSave>& records, const std::string& user);

}  // namespace domelia::fiches
