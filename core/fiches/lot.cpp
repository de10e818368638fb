/*
 * Runs many saves in one store write. save_records_in saves each record in order with
 * save_record_in and wraps the first StoreError in a BatchError that names the record. For
 * all_or_nothing, save_records uses that path. For keep_earlier, it gives each record a savepoint,
 * so a failing record is rolled back alone and the batch stops with the earlier records kept. A
 * BatchError that leaves the write undoes it and becomes a result with nothing saved and the
 * failure set.
 */
#include "core/fiches/lot.h"

#include "core/fiches/fiches.h"


namespace domelia::fiches {

using nlohmann::json;
using namespace domelia::store;

namespace {

// Shown numbers count from 1: index 4 with id "r7" reads "Enregistrement n° 5 (r7) non enregistré.
// " followed by the reason. Data without a text id gets no parenthesis.
BatchFailure failure_of(std::size_t index, const RecordToSave& record, const std::string& raison) {
  BatchFailure failure;
  failure.index = index;
  if (record.data.is_object()) {
    auto id = record.data.find("id");
    if (id != record.data.end() && id->is_string()) failure.id = id->get<std::string>();
  }
  failure.raison = raison;
  failure.message = "Enregistrement n° " + std::to_string(index + 1) +
                    (failure.id.empty() ? std::string() : " (" + failure.id + ")") + " non enregistré. " + raison;
  return failure;
}

}  // namespace

std::vector<json> save_records_in(Database& db, std::chrono::system_clock::time_point now,
                                  const std::vector<RecordToSave>& records, const std::string& user) {
  std::vector<json> saved;
  saved.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    try {
      saved.push_back(save_record_in(db, now, records[i].table, records[i].data, user, records[i].training));
    } catch (const StoreError& e) {
      throw BatchError(failure_of(i, records[i], e.what()));
    }
  }
  return saved;
}

BatchResult save_records(Store& store, const std::vector<RecordToSave>& records, const std::string& user,
                         BatchMode mode) {
  BatchResult result;
  if (records.empty()) return result;
  try {
    store.write([&](Database& db) {
      result = {};  // the write runs again when SQLite undid the commit it shared with others
      const auto now = store.now();
      if (mode == BatchMode::all_or_nothing) {
        result.saved = save_records_in(db, now, records, user);
        return;
      }
      for (std::size_t i = 0; i < records.size(); ++i) {
        // A savepoint per record lets a failure undo only that record's writes.
        db.savepoint();
        try {
          result.saved.push_back(save_record_in(db, now, records[i].table, records[i].data, user, records[i].training));
          db.release_savepoint();
        } catch (const StoreError& e) {
          // A failure that made SQLite undo the transaction took the earlier records with it.
          if (!db.in_transaction()) throw BatchError(failure_of(i, records[i], e.what()));
          // Returning normally lets the write commit the records before the failing one.
          db.rollback_to_savepoint();
          result.failure = failure_of(i, records[i], e.what());
          return;
        }
      }
    });
  } catch (const BatchError& e) {
    // The transaction was undone, so the records gathered before the failure were not kept.
    result.saved.clear();
    result.failure = e.failure();
  }
  return result;
}

}  // namespace domelia::fiches
