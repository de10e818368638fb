#pragma once
// The principal installation's store: one SQLite file holding accounts, settings, the journal, internal
// values, training results and the five module tables. Every operation holds the store's lock and runs
// in one transaction, so operations never interleave and a failure leaves nothing half-written.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "core/store/database.h"

namespace domelia::store {

inline constexpr int kSchemaVersion = 1;

using Clock = std::function<std::chrono::system_clock::time_point()>;

class Store {
 public:
  // Opens the file, creating the schema on first start. Throws StoreError with a French sentence.
  static std::unique_ptr<Store> open(const std::filesystem::path& file, Clock clock = {});

  // Runs `work(Database&)` in one write transaction; any exception rolls everything back and is rethrown.
  template <class Work>
  auto write(Work&& work) -> decltype(work(std::declval<Database&>())) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*db_, "BEGIN IMMEDIATE");
    if constexpr (std::is_void_v<decltype(work(*db_))>) {
      work(*db_);
      transaction.commit();
    } else {
      auto result = work(*db_);
      transaction.commit();
      return result;
    }
  }

  // Runs `work(Database&)` in one read transaction, so that it sees one consistent state.
  template <class Work>
  auto read(Work&& work) -> decltype(work(std::declval<Database&>())) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*db_, "BEGIN");
    return work(*db_);
  }

  std::chrono::system_clock::time_point now() const { return clock_(); }

 private:
  class Transaction {
   public:
    Transaction(Database& db, const char* begin);
    ~Transaction();
    void commit();

   private:
    Database& db_;
    bool open_ = true;
  };

  Store(std::unique_ptr<Database> db, Clock clock) : db_(std::move(db)), clock_(std::move(clock)) {}

  std::mutex mutex_;
  std::unique_ptr<Database> db_;
  Clock clock_;
};

}  // namespace domelia::store
