#include "core/store/store.h"

#include <algorithm>

#include "core/store/schema.h"

namespace domelia::store {

namespace {

// Bounds one shared commit, so that a long queue still answers its first callers soon.
constexpr std::size_t kGroupLimit = 256;

}  // namespace

Store::Transaction::Transaction(Database& db, const char* begin) : db_(db) { db_.run(begin); }

Store::Transaction::~Transaction() {
  if (!open_) return;
  // A transaction that only read has nothing to undo: ending it keeps the facts the write path remembers
  // about the file, which a read does not change.
  if (db_.in_transaction() && !db_.writing()) {
    try {
      db_.run("COMMIT");
      return;
    } catch (...) {
      // Ended below as any other transaction.
    }
  }
  if (db_.in_transaction()) {
    try {
      db_.run("ROLLBACK");
    } catch (...) {
      // Nothing more can be done here; SQLite rolls back on its own when a commit could not happen.
    }
  }
  db_.forget_all();
}

void Store::Transaction::commit() {
  db_.run("COMMIT");
  open_ = false;
}

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, Clock clock) {
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  auto db = std::make_unique<Database>(file);
  std::unique_ptr<Store> store(new Store(std::move(db), std::move(clock)));
  auto& accounts_version = store->accounts_version_;
  auto& changes = store->changes_;
  store->write([&](Database& d) {
    create_schema(d);
    d.count_writes("comptes", accounts_version);
    changes.attach(d);
  });
  return store;
}

Store::~Store() = default;

Database& Store::open_database() {
  if (!db_) throw StoreError("L'application se ferme : l'opération n'a pas été effectuée.");
  return *db_;
}

void Store::close() {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  db_->checkpoint();
  db_.reset();
  ++accounts_version_;  // nothing read before the close may be trusted after it
}

void Store::run_write(const std::function<void(Database&)>& work) {
  PendingWrite mine{&work, nullptr, false};
  std::unique_lock queue_lock(queue_mutex_);
  queue_.push_back(&mine);
  while (!mine.done) {
    if (committing_) {
      queue_changed_.wait(queue_lock);
      continue;
    }
    // No commit under way: this thread commits every write waiting now, its own among them.
    committing_ = true;
    const auto count = std::min(queue_.size(), kGroupLimit);
    std::vector<PendingWrite*> group(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    queue_lock.unlock();
    commit_group(group);
    queue_lock.lock();
    for (auto* pending : group) pending->done = true;
    committing_ = false;
    queue_changed_.notify_all();
  }
  queue_lock.unlock();
  if (mine.error) std::rethrow_exception(mine.error);
  ++writes_;
}

void Store::commit_group(std::vector<PendingWrite*> group) {
  std::lock_guard lock(mutex_);
  while (!group.empty()) {
    bool undone = false;
    changes_.discard();  // notes of an attempt that did not commit
    try {
      Transaction transaction(open_database(), "BEGIN IMMEDIATE");
      if (group.size() == 1) {
        (*group[0]->work)(*db_);
      } else {
        for (auto* pending : group) {
          db_->savepoint();
          try {
            (*pending->work)(*db_);
            db_->release_savepoint();
          } catch (...) {
            pending->error = std::current_exception();
            // Some failures (disk full, input/output) make SQLite undo the whole transaction.
            if (!db_->in_transaction()) {
              undone = true;
              break;
            }
            db_->rollback_to_savepoint();
          }
        }
      }
      if (!undone) {
        transaction.commit();
        changes_.commit();
      }
    } catch (...) {
      // The transaction could not begin or commit, or the only write failed: none of them happened.
      for (auto* pending : group) {
        if (!pending->error) pending->error = std::current_exception();
      }
      return;
    }
    if (!undone) return;
    // The writes that had succeeded were undone with the failing one: they run again without it.
    std::erase_if(group, [](PendingWrite* pending) { return pending->error != nullptr; });
  }
}

}  // namespace domelia::store
