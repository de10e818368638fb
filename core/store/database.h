#pragma once
// A thin owner of one SQLite connection and its prepared statements. Failures throw StoreError with a
// French sentence; the operations above catch nothing, so a failure inside a transaction rolls it back.
#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace domelia::store {

class ChangeTracker;

// The message is a French sentence fit to show to the user.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  // Prepares a statement of its own, finalized with this object.
  Statement(sqlite3* db, std::string_view sql);
  // Borrows a statement kept by the connection: reset and handed back when this object ends.
  Statement(sqlite3* db, sqlite3_stmt* kept, bool* in_use);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind_null(int index);
  // Binds a JSON value as the SQL value of an indexed key column.
  Statement& bind_value(int index, const nlohmann::json& value);

  bool step();  // true while a row is available
  void run();   // steps to completion
  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;
  // The column as JSON: integer, real, text or null (a blob reads as its text).
  nlohmann::json value(int column) const;
  void reset();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool* in_use_ = nullptr;  // set for a borrowed statement
};

class Database {
 public:
  // Opens (creating when absent) the file, in WAL mode with synchronous=FULL.
  explicit Database(const std::filesystem::path& file);
  // Closes the connection; the last one to close folds the write-ahead log into the file.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql);
  // The statement for this text, prepared once per connection and kept: the write path runs the same
  // few statements on every call. A text already in use (a nested query) gets a statement of its own.
  Statement prepare(std::string_view sql);
  // Runs one statement without an answer (BEGIN, COMMIT, a savepoint...) from the kept ones: these run
  // at every write, and parsing them each time showed up in the write path's profile.
  void run(std::string_view sql);
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;
  bool writing() const;  // the open transaction holds the write lock
  sqlite3* handle() { return db_; }

  // Savepoints let one write among several in a transaction be undone alone.
  void savepoint();
  void release_savepoint();
  void rollback_to_savepoint();

  // Facts about the file that the write path keeps instead of reading them again on every call (the
  // journal's head, the number of deletion markers). All are forgotten on any rollback, whole or to a
  // savepoint, so none outlives the state it was read from. One connection owns the file.
  template <class T>
  T* remembered() {
    auto it = memo_.find(typeid(T));
    return it == memo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  T& remember(T value) {
    auto& slot = memo_[typeid(T)];
    slot = std::move(value);
    return *std::any_cast<T>(&slot);
  }
  void forget_all() { memo_.clear(); }

  // Adds one to `counter` whenever a row of `table` is inserted, updated or deleted on this connection,
  // whatever statement does it, a later rolled-back one included. Temporary triggers do it: they live with
  // the connection, never in the file, and, unlike an update hook, they also see a table emptied at once
  // (SQLite's shortcut for a DELETE without WHERE skips the hook). Call it once the table exists.
  void count_writes(const std::string& table, std::atomic<std::uint64_t>& counter);

  // Hands `tracker` the rows its triggers report (the function `domelia_changement`), and keeps it
  // told of savepoints undone and transactions rolled back. Once per connection.
  void track_changes(ChangeTracker& tracker);
  // The write under way rewrites tables whole: what changed is not told row by row.
  void changes_unknown();

  // Copies the write-ahead log into the file and empties it; failures are left to the close.
  void checkpoint() noexcept;

 private:
  struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Kept>> kept_;
  std::unordered_map<std::type_index, std::any> memo_;
  ChangeTracker* tracker_ = nullptr;
  std::vector<std::size_t> marks_;  // the tracker's place at each open savepoint
};

// Quotes an identifier taken from the catalogue's fixed set; anything else is refused.
std::string quoted_identifier(std::string_view name);

}  // namespace domelia::store
