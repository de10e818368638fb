#pragma once
// The principal installation's store: one SQLite file holding accounts, settings, the journal, internal
// values, training results, deletion markers and the five module tables. Every operation holds the
// store's lock and is all or nothing, so operations never interleave and a failure leaves nothing
// half-written. One Store owns its file for the life of the process.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/store/changes.h"
#include "core/store/database.h"

namespace domelia::store {

inline constexpr int kSchemaVersion = 4;

using Clock = std::function<std::chrono::system_clock::time_point()>;

class Store {
 public:
  // Opens the file, creating the schema on first start and bringing an older one up to date.
  // Throws StoreError with a French sentence.
  static std::unique_ptr<Store> open(const std::filesystem::path& file, Clock clock = {});
  ~Store();

  // Runs `work(Database&)` as one write: everything it did is committed, or, when it throws, nothing,
  // and the exception comes back here. Writes arriving together from several threads share one commit
  // (one sync of the log); each is undone alone when it fails, and each caller gets its own answer only
  // once the commit is on disk.
  template <class Work>
  auto write(Work&& work) -> decltype(work(std::declval<Database&>())) {
    using Result = decltype(work(std::declval<Database&>()));
    if constexpr (std::is_void_v<Result>) {
      run_write([&](Database& db) { work(db); });
    } else {
      std::optional<Result> result;
      run_write([&](Database& db) { result.emplace(work(db)); });
      return std::move(*result);
    }
  }

  // Runs `work(Database&)` in one read transaction, so that it sees one consistent state.
  template <class Work>
  auto read(Work&& work) -> decltype(work(std::declval<Database&>())) {
    std::lock_guard lock(mutex_);
    Transaction transaction(open_database(), "BEGIN");
    return work(*db_);
  }

  std::chrono::system_clock::time_point now() const { return clock_(); }

  // Grows by one after every write that committed: a reader that saw the same number twice saw the
  // same data (the Wi-Fi snapshot is not rebuilt when nothing changed).
  std::uint64_t write_count() const { return writes_.load(); }

  // The rows written since a point of this store's run (core/store/changes.h). Called inside `read`,
  // both match what that read sees: no commit happens while it runs.
  std::uint64_t change_position() const { return changes_.position(); }
  std::optional<Changes> changes_since(std::uint64_t since) const { return changes_.since(since); }

  // Moves whenever the accounts table may have changed: a row of `comptes` inserted, updated or deleted by
  // any write of this store, whoever makes it (a write later undone included), and at close. What was
  // read from `comptes` together with this number, in one read, is still true while it stays the same.
  std::uint64_t accounts_version() const { return accounts_version_.load(); }

  // Waits for the write under way, folds the write-ahead log into the file and closes it. Later
  // operations fail with a French sentence. For the program's stop; calling it twice is harmless.
  void close();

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

  struct PendingWrite {
    const std::function<void(Database&)>* work;
    std::exception_ptr error;
    bool done = false;
  };

  Store(std::unique_ptr<Database> db, Clock clock) : db_(std::move(db)), clock_(std::move(clock)) {}
  Database& open_database();
  void run_write(const std::function<void(Database&)>& work);
  void commit_group(std::vector<PendingWrite*> group);

  std::mutex mutex_;  // the store's lock: held for every transaction
  std::unique_ptr<Database> db_;
  Clock clock_;

  // Writers waiting for a commit; the first to find no commit under way runs every waiting write.
  std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<PendingWrite*> queue_;
  bool committing_ = false;
  std::atomic<std::uint64_t> writes_{0};
  std::atomic<std::uint64_t> accounts_version_{0};
  ChangeTracker changes_;
};

}  // namespace domelia::store
